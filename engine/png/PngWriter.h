#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/png/PngFilterChoice.h"
#include "engine/png/PngRowFilter.h"
#include "tindrel/FrameEncoding.h"
#include "tindrel/IndexedImage.h"
#include "tindrel/Result.h"
#include "tindrel/RgbaImage.h"

namespace tindrel {

// How the writer compresses; the defaults were chosen with bench_png_encode (figures in
// bench/README.md, "PNG encoding"). Palette pictures: a trial on a sample of rows tells
// unfiltered rows (dithered frames) from Paeth (screen captures), and how well the sample
// compressed picks the level (choosePaletteEncoding). Truecolour pictures (animated PNG and WebP
// video): Sub, Up or Paeth by the usual measure, at level 1, since such frames are three to four
// times the bytes of palette ones, and on video level 1 with the better filter is as small as
// level 4 with Sub at two thirds of the time.
struct PngOptions {
  int compressionLevel = kLevelByContent;  // palette pictures: libdeflate's 0..12, or by content
  PngRowFilter paletteFilter = PngRowFilter::Sampled;
  int truecolourLevel = 1;
  PngRowFilter truecolourFilter = PngRowFilter::Sampled;
};

// --compression: `fast` takes level 2 for palette pictures, but for repetitive ones
// (kLevelFastByContent); `smallest` libdeflate's deepest level, 12, for both kinds, and for
// palette pictures the filter that compresses smallest there (PngRowFilter::Tried), at many
// times the time (figures in bench/README.md, "--compression").
PngOptions pngOptionsFor(Compression compression);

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
Result savePng(const RgbaImage& image,
               const std::string& path,
               const PngOptions& options = PngOptions());
Result savePng(const IndexedImage& image,
               const std::string& path,
               const PngOptions& options = PngOptions());
// encodePng + writeFileAtomicallyIn: the file `name` in the opened `folder`.
Result savePngIn(const RgbaImage& image,
                 int folder,
                 const std::string& name,
                 const PngOptions& options = PngOptions());
Result savePngIn(const IndexedImage& image,
                 int folder,
                 const std::string& name,
                 const PngOptions& options = PngOptions());

}  // namespace tindrel
