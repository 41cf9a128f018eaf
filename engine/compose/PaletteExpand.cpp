/*
 * Turns palette indices into 4-byte colours through a 256-entry table. The choice between the AVX2
 * path and the plain loop is made at run time, and the AVX2 path leaves its remainder to the plain
 * loop.
 */
#include "engine/compose/PaletteExpand.h"

#include <cstring>

#include "engine/base/CpuFeatures.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define TINDREL_GATHER 1
#endif

namespace tindrel {
namespace {

void expandOneByOne(const std::uint8_t* indices,
                    std::size_t count,
                    const std::uint32_t (&lut)[256],
                    std::uint8_t* out) {
  for (std::size_t i = 0; i < count; ++i)
    std::memcpy(out + 4 * i, &lut[indices[i]], 4);
}

#ifdef TINDREL_GATHER
// The attribute allows AVX2 in this function alone, so call it only once avx2Allowed() has said
// yes.
__attribute__((target("avx2"))) void expandGathered(const std::uint8_t* indices,
                                                    std::size_t count,
                                                    const std::uint32_t (&lut)[256],
                                                    std::uint8_t* out) {
  std::size_t i = 0;
  // Each round reads exactly 8 index bytes, so the bound keeps it inside the input: of 20 indices,
  // two rounds take 16 and the plain loop the last 4.
  for (; i + 8 <= count; i += 8) {
    const __m256i at =
        _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(indices + i)));
    const __m256i colours = _mm256_i32gather_epi32(reinterpret_cast<const int*>(lut), at, 4);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * i), colours);
  }
  expandOneByOne(indices + i, count - i, lut, out + 4 * i);
}

#endif

}  // namespace

void expandPalette(const std::uint8_t* indices,
                   std::size_t count,
                   const std::uint32_t (&lut)[256],
                   std::uint8_t* out) {
#ifdef TINDREL_GATHER
  if (avx2Allowed()) {
    expandGathered(indices, count, lut, out);
    return;
  }
#endif
  expandOneByOne(indices, count, lut, out);
}

#undef TINDREL_GATHER

}  // namespace tindrel
