/*
 * Starts each frame's count at kUnknown, since a zero would pass for a finished count.
 */
#include "engine/gif/SoundPixelCounts.h"

namespace tindrel {

SoundPixelCounts::SoundPixelCounts(std::size_t frameCount)
    : counts_(new std::atomic<std::uint32_t>[frameCount]) {
  for (std::size_t i = 0; i < frameCount; ++i)
    counts_[i].store(kUnknown, std::memory_order_relaxed);
}

}  // namespace tindrel
