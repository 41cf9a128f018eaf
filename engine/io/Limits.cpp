/*
 * Refuses files whose frames would need far more pixels than their size allows, with the counts in
 * the message.
 */
#include "engine/io/Limits.h"

#include <algorithm>
#include <string>

namespace tindrel {

Result checkFramePixels(std::uint64_t frames,
                        std::uint32_t width,
                        std::uint32_t height,
                        std::uint64_t fileBytes) {
  const std::uint64_t canvas = std::uint64_t(width) * height;
  if (!tooManyFramePixels(frames, canvas, fileBytes))
    return Result::success();
  const std::uint64_t allowed =
      std::max<std::uint64_t>(kFreeFramePixels, fileBytes * kFramePixelsPerByte);
  // The canvas is not 0 here, since tooManyFramePixels is false for 0. A tiny file with 1000 ×
  // 1000 frames may have 4294967296 / 1000000 = 4294 of them.
  return Result::failure(ErrorKind::TooLarge,
                         "too many frames for the file's size: " + std::to_string(frames) +
                             " frames of " + std::to_string(width) + " \u00d7 " +
                             std::to_string(height) + " pixels from " + std::to_string(fileBytes) +
                             " bytes, at most " + std::to_string(allowed / canvas));
}

}  // namespace tindrel
