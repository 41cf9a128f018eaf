#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace tindrel {

// The part of a frame inside the canvas: what the composition paints and the decoder decodes.
struct CanvasClip {
  std::uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x0 >= x1 || y0 >= y1; }
  std::size_t width() const { return x1 - x0; }
  std::uint32_t rows() const { return y1 - y0; }
};

// `frame` is any rectangle with left, top, width and height (a GIF frame record, say).
template <class Rectangle>
CanvasClip clipToCanvas(const Rectangle& frame, std::uint32_t width, std::uint32_t height) {
  CanvasClip c;
  c.x0 = std::uint32_t(std::min<std::int64_t>(frame.left, width));
  c.y0 = std::uint32_t(std::min<std::int64_t>(frame.top, height));
  c.x1 = std::uint32_t(std::min<std::int64_t>(std::int64_t(frame.left) + frame.width, width));
  c.y1 = std::uint32_t(std::min<std::int64_t>(std::int64_t(frame.top) + frame.height, height));
  return c;
}

}  // namespace tindrel
