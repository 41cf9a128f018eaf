#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "tindrel/PixelHash.h"

namespace tindrel {

struct IndexedImage;

// pixelHashOf() for the frames of one animation, the same values with less work: XXH3 sums
// each 1 KiB block of the input on its own before mixing it into the running state, so a block
// equal to the same block of the frame hashed before (same indices, same palette) reuses that
// frame's sums. A screen recording changes a few blocks per frame; only those are expanded to
// RGBA and hashed. Safe to share between threads (the encoder workers hash frames in any order:
// each compares with whichever frame was hashed last).
class FrameHashMemo {
 public:
  PixelHash hash(const IndexedImage& image);
  // The same for a picture the caller is done with: its indices are kept as the frame to compare
  // with instead of copied; `image` is left holding indices of no meaning (memory to reuse).
  PixelHash hashAndKeep(IndexedImage& image);

 private:
  struct alignas(64) Lanes {
    std::uint64_t lane[8];
  };
  PixelHash hash(const IndexedImage& image, IndexedImage* keep);

  struct Reference {
    std::vector<std::uint8_t> indices;
    std::array<std::uint32_t, 256> colours{};
    std::vector<Lanes> sums;  // per whole block
  };

  std::mutex mutex_;
  std::shared_ptr<const Reference> last_;
  // The one before last, whose memory the next frame reuses once nobody reads it: a fresh
  // megabyte per frame cost a page fault per 4 KiB.
  std::shared_ptr<const Reference> spare_;
};

}  // namespace tindrel
