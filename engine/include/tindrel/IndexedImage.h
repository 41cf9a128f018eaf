#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tindrel/RgbaColour.h"
#include "tindrel/RgbaImage.h"

namespace tindrel {

// A picture as one palette index per pixel, rows top to bottom, no padding. Palette entries are
// straight RGBA; at most 256. Expanding every index through the palette gives the RGBA picture.
struct IndexedImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> indices;  // width * height
  std::vector<RgbaColour> palette;    // 1..256 entries

  bool empty() const { return width == 0 || height == 0; }
};

}  // namespace tindrel
