#include "tindrel/PixelHash.h"

#define XXH_STATIC_LINKING_ONLY
#include <xxhash.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "tindrel/IndexedImage.h"
#include "tindrel/RgbaImage.h"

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
  // Each colour as one 32-bit word in memory order, so a pixel is one load and one store.
  std::uint32_t colours[256] = {};
  for (std::size_t i = 0; i < image.palette.size() && i < 256; ++i)
    std::memcpy(&colours[i], image.palette[i].data(), 4);
  // A few KiB expanded at a time stay in the cache; streaming gives the one-shot value.
  constexpr std::size_t kPixelsPerPiece = 4096;
  std::uint32_t piece[kPixelsPerPiece];
  XXH3_state_t state;
  XXH3_128bits_reset(&state);
  const std::uint8_t* indices = image.indices.data();
  const std::size_t count = image.indices.size();
  for (std::size_t at = 0; at < count; at += kPixelsPerPiece) {
    const std::size_t n = std::min(kPixelsPerPiece, count - at);
    for (std::size_t i = 0; i < n; ++i)
      piece[i] = colours[indices[at + i]];
    XXH3_128bits_update(&state, piece, n * 4);
  }
  return fromDigest(XXH3_128bits_digest(&state));
}

}  // namespace tindrel
