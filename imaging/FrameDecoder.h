#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "imaging/GifFile.h"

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

// Decodes single frames of one file with giflib, each from a fresh decoder that reads the
// file's header followed by that frame: any frame can be decoded without the ones before it.
class FrameDecoder {
 public:
  explicit FrameDecoder(const GifFile& file);

  // Hands the frame's rows that fall inside the first `visibleRows` rows of the frame (rows
  // below the canvas are never needed) to `sink`. Data ending early, a bad code or a cut
  // file end the frame where they occur; the rows and pixels before stay.
  void decode(std::size_t index, std::uint32_t visibleRows, RowSink& sink);

  // True when the frame's data yields every pixel of its first `visibleRows` rows: no early
  // end, bad code or cut before them.
  bool yieldsAllPixels(std::size_t index, std::uint32_t visibleRows);

  // Frames decoded so far (for tests and benchmarks).
  std::size_t decodeCount() const { return decodeCount_; }

 private:
  std::uint64_t soundPixels(std::size_t index, std::uint64_t limit);
  static constexpr std::uint32_t kUnknown = UINT32_MAX;  // above any 65535 x 65535 frame

  const GifFile& file_;
  std::vector<std::uint8_t> rowBuffer_;
  // Per frame: pixels its data yields up to the last visible row, or kUnknown. Scanning the
  // data for this costs a sixth of decoding it, so it is done once per frame.
  std::vector<std::uint32_t> soundPixels_;
  std::size_t decodeCount_ = 0;
};

}  // namespace tindrel
