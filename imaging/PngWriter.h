#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "imaging/Result.h"
#include "imaging/IndexedImage.h"
#include "imaging/RgbaImage.h"

namespace tindrel {

// Encodes a picture as PNG: palette (with tRNS when needed) when it has at most 256 distinct
// RGBA values, otherwise RGB or RGBA. Lossless: decoding gives back exactly image.pixels.
std::vector<std::uint8_t> encodePng(const RgbaImage& image);
// Palette PNG straight from indices (no colour counting): the fast path for GIF frames.
std::vector<std::uint8_t> encodePng(const IndexedImage& image);

// encodePng + writeFileAtomically.
Result savePng(const RgbaImage& image, const std::string& path);
Result savePng(const IndexedImage& image, const std::string& path);

}  // namespace tindrel
