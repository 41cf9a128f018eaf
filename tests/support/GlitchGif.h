#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "support/GifBuilder.h"

namespace tindrel::test {

// A calm animation with one glitch: every frame is a full `w` x `h` image of colour 0 with a
// 4 x 4 square of colour 1 that moves one pixel right per frame (8 pixels change; `w` must be
// at least `frames` + 4), except frame `glitch`, which is all colour 3 (the whole canvas
// changes, and changes back after it). Colours index `palette` (at least 4 entries).
inline std::vector<std::uint8_t> glitchGif(std::uint16_t w,
                                           std::uint16_t h,
                                           std::size_t frames,
                                           std::size_t glitch,
                                           const std::vector<Rgb>& palette) {
  GifBuilder gif(w, h);
  gif.globalPalette(palette);
  for (std::size_t i = 0; i < frames; ++i) {
    BuiltFrame frame;
    frame.width = w;
    frame.height = h;
    frame.indices.assign(std::size_t(w) * h, i == glitch ? 3 : 0);
    if (i != glitch) {
      for (std::size_t y = 1; y < 5; ++y)
        for (std::size_t x = i; x < i + 4; ++x)
          frame.indices[y * w + x] = 1;
    }
    gif.frame(std::move(frame));
  }
  return gif.build();
}

// The moving square's count of changed pixels between two calm frames.
constexpr std::uint64_t kCalmChange = 8;

}  // namespace tindrel::test
