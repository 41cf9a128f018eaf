#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tindrel/RgbaImage.h"

namespace tindrel {

// How one PNG image's samples are laid out and coloured.
struct PngPixelFormat {
  std::uint8_t bitDepth = 8;
  std::uint8_t colourType = 6;
  bool interlaced = false;
  const std::uint8_t* palette = nullptr;  // 256 RGBA entries (colour type 3)
  bool hasTrns = false;
  std::array<std::uint16_t, 3> trnsKey{};  // the grey or RGB samples that are transparent
};

// Inflates one zlib stream of filtered scanlines (a frame's IDAT or fdAT data, joined) and
// unfilters it into `out` as straight 8-bit RGBA, width x height. `rowsDecoded` is how many rows
// from the top the data holds whole (height when all; for an interlaced image, 0 unless all).
void decodePngPixels(const PngPixelFormat& format,
                     const std::uint8_t* compressed,
                     std::size_t compressedSize,
                     std::uint32_t width,
                     std::uint32_t height,
                     RgbaImage& out,
                     std::uint32_t& rowsDecoded);

// Whether decodePngPixels of the same data gives every row, found without unfiltering or
// converting; `raw` is a buffer to reuse.
bool pngPixelsWhole(const PngPixelFormat& format,
                    const std::uint8_t* compressed,
                    std::size_t compressedSize,
                    std::uint32_t width,
                    std::uint32_t height,
                    std::vector<std::uint8_t>& raw);

// `src` over `dst`, straight RGBA, `count` pixels, as browsers compose APNG frames.
void blendOverStraight(std::uint8_t* dst, const std::uint8_t* src, std::size_t count);

}  // namespace tindrel
