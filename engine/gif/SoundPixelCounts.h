#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace tindrel {

// Per frame: the pixels its data yields before its end code, a bad code or the cut. Scanning
// for this costs a sixth of decoding the frame, so each frame is counted once and the count is
// shared by every cursor and thread that decodes the file's frames.
class SoundPixelCounts {
 public:
  explicit SoundPixelCounts(std::size_t frameCount);

  static constexpr std::uint32_t kUnknown = UINT32_MAX;  // above any 65535 x 65535 frame

  // The count, or kUnknown before the frame was counted. Safe from several threads; two asking
  // for a new frame at once may both count it (a frame is always counted with the same limit).
  std::uint32_t get(std::size_t index) const {
    return counts_[index].load(std::memory_order_relaxed);
  }
  void set(std::size_t index, std::uint32_t count) {
    counts_[index].store(count, std::memory_order_relaxed);
  }

 private:
  std::unique_ptr<std::atomic<std::uint32_t>[]> counts_;
};

}  // namespace tindrel
