#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/gif/FrameRows.h"
#include "engine/gif/GifFile.h"

namespace tindrel {

class DecodeAhead;

// Decodes single frames of one file with giflib, each from a fresh decoder that reads the
// file's header followed by that frame: any frame can be decoded without the ones before it.
// While frames are asked for one after another (forward or backward), every other one is
// decoded ahead on a second thread.
class FrameDecoder {
 public:
  explicit FrameDecoder(const GifFile& file);
  ~FrameDecoder();
  FrameDecoder(const FrameDecoder&) = delete;
  FrameDecoder& operator=(const FrameDecoder&) = delete;

  // Hands the frame's rows that fall inside the first `visibleRows` rows of the frame (rows
  // below the canvas are never needed) to `sink`. Data ending early, a bad code or a cut
  // file end the frame where they occur; the rows and pixels before stay.
  void decode(std::size_t index, std::uint32_t visibleRows, RowSink& sink);

  // True when the frame's data yields every pixel of its first `visibleRows` rows: no early
  // end, bad code or cut before them.
  bool yieldsAllPixels(std::size_t index, std::uint32_t visibleRows);

  // False: every frame is decoded on the caller's thread. The second thread gains a caller
  // that waits for frames a little time for more CPU in all (bench/README.md).
  void allowDecodeAhead(bool allowed) { aheadAllowed_ = allowed; }

  // Frames decoded so far (for tests and benchmarks).
  std::size_t decodeCount() const { return decodeCount_; }

 private:
  void decodeNextAhead(std::size_t index, bool forward, bool decodedAhead);

  const GifFile& file_;
  DecodeScratch scratch_;
  std::size_t decodeCount_ = 0;
  std::size_t lastDecoded_ = SIZE_MAX;
  bool aheadAllowed_ = true;
  std::unique_ptr<DecodeAhead> ahead_;  // made when frames are first asked for in order
};

}  // namespace tindrel
