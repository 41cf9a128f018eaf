#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace tindrel {

class GifFile;

// Per frame: the pixels its data yields before its end code, a bad code or the cut. Scanning
// for this costs a sixth of decoding the frame, so each frame is counted once and the count is
// shared by every cursor and thread that decodes the file's frames.
class SoundPixelCounts {
 public:
  explicit SoundPixelCounts(std::size_t frameCount);

  // Counts up to `limit` on first use (a frame is always asked with the same limit). Safe from
  // several threads; two asking for a new frame at once may both count it.
  std::uint64_t get(const GifFile& file, std::size_t index, std::uint64_t limit);

 private:
  static constexpr std::uint32_t kUnknown = UINT32_MAX;  // above any 65535 x 65535 frame

  std::unique_ptr<std::atomic<std::uint32_t>[]> counts_;
};

}  // namespace tindrel
