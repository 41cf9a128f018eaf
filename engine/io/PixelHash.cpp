/*
 * Makes 128-bit XXH3 hashes of images and prints them as hex. An indexed image is expanded through
 * its palette piece by piece as it is hashed, so no full-size copy is needed. Only pixel bytes go
 * in, not the width or height.
 */
#include "engine/io/PixelHash.h"

#define XXH_STATIC_LINKING_ONLY
#include <xxhash.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "engine/compose/IndexedImage.h"
#include "engine/compose/RgbaImage.h"

namespace tindrel {
namespace {

PixelHash fromDigest(XXH128_hash_t digest) {
  return {digest.high64, digest.low64, true};
}

}  // namespace

std::string PixelHash::hex() const {
  if (!known)
    return {};
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text(32, '0');
  for (int i = 0; i < 16; ++i) {
    // Highest byte first: i = 0 takes the top byte of high (shift 56), i = 7 its lowest (shift 0),
    // and i = 8 starts again at the top of low.
    const std::uint64_t half = i < 8 ? high : low;
    const unsigned byte = unsigned(half >> (56 - 8 * (i % 8))) & 0xff;
    text[std::size_t(2 * i)] = kDigits[byte >> 4];
    text[std::size_t(2 * i + 1)] = kDigits[byte & 15];
  }
  return text;
}

PixelHash pixelHashOf(const RgbaImage& image) {
  return fromDigest(XXH3_128bits(image.pixels.data(), image.pixels.size()));
}

PixelHash pixelHashOf(const IndexedImage& image) {
  // A few KiB expanded at a time stay in the cache; streaming gives the one-shot value.
  constexpr std::size_t kPixelsPerPiece = 2048;
  std::uint8_t piece[kPixelsPerPiece * 4];
  XXH3_state_t state;
  XXH3_128bits_reset(&state);
  const std::size_t count = image.indices.size();
  for (std::size_t at = 0; at < count; at += kPixelsPerPiece) {
    // The last piece may be short: 5000 pixels go as 2048, 2048 and 904.
    const std::size_t n = std::min(kPixelsPerPiece, count - at);
    for (std::size_t i = 0; i < n; ++i)
      std::memcpy(piece + 4 * i, image.palette[image.indices[at + i]].data(), 4);
    XXH3_128bits_update(&state, piece, n * 4);
  }
  return fromDigest(XXH3_128bits_digest(&state));
}

}  // namespace tindrel
