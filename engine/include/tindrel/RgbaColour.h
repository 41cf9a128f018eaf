#pragma once

#include <array>
#include <cstdint>
#include <cstring>

namespace tindrel {

// A straight (not premultiplied) colour: red, green, blue and alpha bytes in that order, as the
// pixels of an RgbaImage and the entries of a palette are.
using RgbaColour = std::array<std::uint8_t, 4>;

// The colour as one word whose bytes in memory are R, G, B, A whatever the machine's byte order:
// storing the word writes the pixel, and equal colours give equal words.
inline std::uint32_t packRgba(const RgbaColour& colour) {
  std::uint32_t packed;
  std::memcpy(&packed, colour.data(), 4);
  return packed;
}

inline RgbaColour unpackRgba(std::uint32_t packed) {
  RgbaColour colour;
  std::memcpy(colour.data(), &packed, 4);
  return colour;
}

}  // namespace tindrel
