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
// level 1 writes a seventh more than ImageMagick; level 1 for the rest.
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

// Sub or Up for truecolour rows, by the smaller sum of filtered bytes over every fourth row: Sub
// on smooth rendered pictures, Up on filmed or lossy-decoded video (bench/README.md, "PNG
// encoding").
PngRowFilter chooseTruecolourFilter(const std::uint8_t* scanlines,
                                    std::size_t rowBytes,
                                    std::uint32_t height,
                                    unsigned bytesPerPixel);

}  // namespace tindrel
