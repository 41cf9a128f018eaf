#pragma once

#include <cstdint>

#include "tindrel/IndexedImage.h"
#include "tindrel/RgbaImage.h"

namespace tindrel::test {

// Every index looked up in the palette; the indices must lie within it.
inline RgbaImage expandToRgba(const IndexedImage& image) {
  RgbaImage out;
  out.width = image.width;
  out.height = image.height;
  out.pixels.resize(image.indices.size() * 4);
  std::uint8_t* p = out.pixels.data();
  for (std::uint8_t index : image.indices) {
    for (std::uint8_t channel : image.palette[index])
      *p++ = channel;
  }
  return out;
}

}  // namespace tindrel::test
