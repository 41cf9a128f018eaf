#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/png/PngRowFilter.h"

namespace tindrel {

// The row filter and libdeflate level for a palette picture, chosen by trial: bands of rows
// spread over it are filtered and compressed quickly. `filter` Sampled picks None or Paeth
// (Paeth only when it saves at least a third); `level` kLevelByContent picks the level by how
// well the sample compressed. Fixed choices are kept. `scanlines` are laid out as for
// filterScanlines and not yet filtered.
constexpr int kLevelByContent = -1;
// --compression fast: by content for repetitive pictures, where the deep search costs little and
// level 1 writes a seventh more than ImageMagick; level 2 for the rest.
constexpr int kLevelFastByContent = -2;
struct PaletteEncoding {
  PngRowFilter filter = PngRowFilter::None;
  int level = 4;
};
PaletteEncoding choosePaletteEncoding(const std::uint8_t* scanlines,
                                      std::size_t rowBytes,
                                      std::uint32_t height,
                                      unsigned bytesPerPixel,
                                      PngRowFilter filter,
                                      int level);

// Sub, Up or Paeth for truecolour rows, by the sums of filtered bytes over every fourth row: Sub
// on smooth rendered pictures, Up on filmed video, Paeth on lossy and lossless WebP video
// (bench/README.md, "PNG encoding" and "--compression").
PngRowFilter chooseTruecolourFilter(const std::uint8_t* scanlines,
                                    std::size_t rowBytes,
                                    std::uint32_t height,
                                    unsigned bytesPerPixel);

}  // namespace tindrel
