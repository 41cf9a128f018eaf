#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/png/PngRowFilter.h"
#include "tindrel/IndexedImage.h"
#include "tindrel/Result.h"
#include "tindrel/RgbaImage.h"

namespace tindrel {

// How the writer compresses; the defaults were chosen with bench_png_encode on GIF frames (figures
// in bench/README.md, "PNG encoding"). Level 4 costs much less time than 7 for few more bytes,
// still fewer than ImageMagick's (zlib) files. Palette rows: unfiltered is best on dithered
// frames, Paeth on screen captures, and a trial on a sample of rows tells them apart. Truecolour
// rows: Sub is the cheapest filter that pays.
struct PngOptions {
  int compressionLevel = 4;  // libdeflate's 0..12
  PngRowFilter paletteFilter = PngRowFilter::Sampled;
  PngRowFilter truecolourFilter = PngRowFilter::Sub;
};

// Encodes a picture as PNG: palette (with tRNS when needed) when it has at most 256 distinct
// RGBA values, otherwise RGB or RGBA. Lossless: decoding gives back exactly image.pixels.
// An empty picture gives an empty result. Safe to call from several threads at once.
std::vector<std::uint8_t> encodePng(const RgbaImage& image);
std::vector<std::uint8_t> encodePng(const RgbaImage& image, const PngOptions& options);
// Palette PNG straight from indices (no colour counting): the fast path for GIF frames. Only
// the entries used are written, those not fully opaque first. Gives an empty result for an
// empty picture or an index beyond the palette.
std::vector<std::uint8_t> encodePng(const IndexedImage& image);
std::vector<std::uint8_t> encodePng(const IndexedImage& image, const PngOptions& options);

// encodePng + writeFileAtomically.
Result savePng(const RgbaImage& image, const std::string& path);
Result savePng(const IndexedImage& image, const std::string& path);

}  // namespace tindrel
