#include "engine/gif/SoundPixelCounts.h"

#include "engine/gif/GifFile.h"
#include "engine/gif/LzwExtent.h"

namespace tindrel {

SoundPixelCounts::SoundPixelCounts(std::size_t frameCount)
    : counts_(new std::atomic<std::uint32_t>[frameCount]) {
  for (std::size_t i = 0; i < frameCount; ++i)
    counts_[i].store(kUnknown, std::memory_order_relaxed);
}

std::uint64_t SoundPixelCounts::get(const GifFile& file, std::size_t index, std::uint64_t limit) {
  std::uint32_t count = counts_[index].load(std::memory_order_relaxed);
  if (count == kUnknown) {
    const GifFrameRecord& frame = file.frames()[index];
    count = std::uint32_t(countLzwPixels(file.bytes().data(), frame.dataEnd, frame.dataOffset,
                                         frame.minCodeSize, limit));
    counts_[index].store(count, std::memory_order_relaxed);
  }
  return count;
}

}  // namespace tindrel
