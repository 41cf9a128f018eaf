#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "imaging/IndexedImage.h"
#include "imaging/PngRowFilter.h"
#include "imaging/Result.h"
#include "imaging/RgbaImage.h"

namespace tindrel {

// How the writer compresses. The defaults were chosen with bench/png_encode on GIF frames.
struct PngOptions {
  int compressionLevel = 1;  // libdeflate's 0..12
  PngRowFilter paletteFilter = PngRowFilter::None;
  PngRowFilter truecolourFilter = PngRowFilter::Adaptive;
};

// Encodes a picture as PNG: palette (with tRNS when needed) when it has at most 256 distinct
// RGBA values, otherwise RGB or RGBA. Lossless: decoding gives back exactly image.pixels.
// An empty picture gives an empty result. Safe to call from several threads at once.
std::vector<std::uint8_t> encodePng(const RgbaImage& image);
std::vector<std::uint8_t> encodePng(const RgbaImage& image, const PngOptions& options);
// Palette PNG straight from indices (no colour counting): the fast path for GIF frames.
// Palette entries after the highest index used are left out. Gives an empty result for an
// empty picture or an index beyond the palette.
std::vector<std::uint8_t> encodePng(const IndexedImage& image);
std::vector<std::uint8_t> encodePng(const IndexedImage& image, const PngOptions& options);

// encodePng + writeFileAtomically.
Result savePng(const RgbaImage& image, const std::string& path);
Result savePng(const IndexedImage& image, const std::string& path);

}  // namespace tindrel
