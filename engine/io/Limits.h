#pragma once

#include <cstdint>

#include "tindrel/Result.h"

namespace tindrel {

// Canvases above this many pixels are refused with "image too large".
constexpr std::uint64_t kMaxCanvasPixels = 100'000'000;

// Every frame costs a whole canvas to compose, hash and write, however little it paints: a file
// may ask for frames x canvas pixels up to kFreeFramePixels (42 frames of the largest canvas),
// and beyond that kFramePixelsPerByte for each byte it has. A few kilobytes of tiny frames on a
// huge canvas are refused rather than taking minutes and gigabytes.
constexpr std::uint64_t kFreeFramePixels = std::uint64_t(1) << 32;
constexpr std::uint64_t kFramePixelsPerByte = std::uint64_t(1) << 16;

// Whether `frames` frames of a canvas of `canvasPixels` (at most kMaxCanvasPixels) are more
// work than a file of `fileBytes` may ask for.
constexpr bool tooManyFramePixels(std::uint64_t frames,
                                  std::uint64_t canvasPixels,
                                  std::uint64_t fileBytes) {
  const std::uint64_t allowed = fileBytes > kFreeFramePixels / kFramePixelsPerByte
                                    ? fileBytes * kFramePixelsPerByte
                                    : kFreeFramePixels;
  return canvasPixels != 0 && frames > allowed / canvasPixels;
}

// Refuses (TooLarge, with the counts) what tooManyFramePixels says is too much.
Result checkFramePixels(std::uint64_t frames,
                        std::uint32_t width,
                        std::uint32_t height,
                        std::uint64_t fileBytes);

}  // namespace tindrel
