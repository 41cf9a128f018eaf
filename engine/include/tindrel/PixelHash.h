#pragma once

#include <cstdint>
#include <string>

namespace tindrel {

struct IndexedImage;
struct RgbaImage;

// XXH3-128 of a frame's pixels as straight RGBA bytes, rows top to bottom: equal frames have
// equal hashes whatever GIF they came from, and `xxh128sum` of the raw bytes prints hex().
struct PixelHash {
  std::uint64_t high = 0;
  std::uint64_t low = 0;
  bool known = false;  // false: never computed

  std::string hex() const;  // 32 lowercase hex digits, high half first; empty when unknown
  bool operator==(const PixelHash& other) const {
    return known == other.known && high == other.high && low == other.low;
  }
};

PixelHash pixelHashOf(const RgbaImage& image);
// The same value as of the image expanded to RGBA, without expanding it whole.
PixelHash pixelHashOf(const IndexedImage& image);

}  // namespace tindrel
