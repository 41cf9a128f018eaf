#pragma once

#include <cstddef>
#include <cstdint>

namespace tindrel {

// Writes the 4 bytes lut[indices[i]] for each of `count` palette indices to `out`. Where the
// processor has AVX2, eight at a time with a gather, which matters when every frame of a canvas
// leaves as RGBA (bench/README.md, bench_palette_expand, has the figures).
void expandPalette(const std::uint8_t* indices,
                   std::size_t count,
                   const std::uint32_t (&lut)[256],
                   std::uint8_t* out);

}  // namespace tindrel
