#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tindrel {

// A picture as straight (not premultiplied) 8-bit RGBA, rows top to bottom, no padding.
struct RgbaImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;  // width * height * 4 bytes

  bool empty() const { return width == 0 || height == 0; }
  std::size_t stride() const { return std::size_t(width) * 4; }
  const std::uint8_t* row(std::uint32_t y) const { return pixels.data() + y * stride(); }
  std::uint8_t* row(std::uint32_t y) { return pixels.data() + y * stride(); }
};

}  // namespace tindrel
