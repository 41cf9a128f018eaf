#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/gif/GifFile.h"
#include "engine/gif/LzwDecoder.h"
#include "engine/io/SourceReader.h"

namespace tindrel {

// Receives a frame's decoded rows: row `y` of the frame (display order, interlace undone),
// its first `count` palette indices (fewer than the frame's width only for the last row of
// data that ends early).
class RowSink {
 public:
  virtual void row(std::uint32_t y, const std::uint8_t* indices, std::uint32_t count) = 0;

 protected:
  ~RowSink() = default;
};

// Stored rows to read until every display row below `visibleRows` has come (interlaced frames
// store rows 0, 8, 16.. then 4, 12.. then 2, 6.. then 1, 3..).
std::uint32_t storedRowsNeeded(const GifFrameRecord& frame, std::uint32_t visibleRows);

// What a decoder keeps from frame to frame: its window on the file, the last frame's bytes and
// buffers. One per thread.
struct DecodeScratch {
  explicit DecodeScratch(const GifFile& file) : reader(file.source()) {}

  SourceReader reader;
  std::vector<std::uint8_t> frame;  // frame frameIndex's bytes, from its descriptor to its end
  std::size_t frameIndex = SIZE_MAX;
  std::vector<std::uint8_t> row;
  std::vector<std::uint8_t> joined;
  LzwIndices indices;  // decoded indices of frame indicesFrame
  std::size_t indicesFrame = SIZE_MAX;
};

// Pixels frame `index`'s data yields before its end, a bad code or the cut, at most `limit`
// (always the same limit for a frame): counted from the frame's bytes on the first ask, then
// known to every cursor. 0 when the file no longer holds the frame.
std::uint64_t soundPixels(const GifFile& file,
                          std::size_t index,
                          std::uint64_t limit,
                          DecodeScratch& scratch);

// The same for a frame about to be decoded: a frame not counted yet and small enough for
// decodeLzw() is counted by decoding it (one pass over its data instead of two), and the
// readFrameRows() that follows takes the indices from `scratch`.
std::uint64_t soundPixelsDecoding(const GifFile& file,
                                  std::size_t index,
                                  std::uint64_t limit,
                                  DecodeScratch& scratch);

// Decodes the first `pixels` pixels of frame `index` (at most the sound ones) and hands the rows
// of the first `storedRows` stored rows that fall inside `visibleRows` to `sink`. Frames up to
// kFastDecodePixels go through decodeLzw(); larger ones, and any the fast decoder refuses,
// through a fresh giflib decoder that reads the file's header followed directly by the frame,
// one row at a time. The frame's bytes are read from the file (nothing when it no longer holds
// them).
void readFrameRows(const GifFile& file,
                   std::size_t index,
                   std::uint32_t storedRows,
                   std::uint32_t visibleRows,
                   std::uint64_t pixels,
                   DecodeScratch& scratch,
                   RowSink& sink);

// Beyond this the whole frame's indices would take too much memory at once.
constexpr std::uint64_t kFastDecodePixels = std::uint64_t(16) << 20;

}  // namespace tindrel
