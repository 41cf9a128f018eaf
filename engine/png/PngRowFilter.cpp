/*
 * Applies PNG row filters, turning raw scanlines into the bytes that get compressed.
 * filterScanlines rewrites a whole picture in place, from the last row to the first, and calls
 * filterRow for the rows it has to change. filterRow works on one row and writes to a separate
 * buffer, so callers can also sample or compare filters without touching the picture. Its Paeth
 * case goes through a function pointer, chosen once by what the CPU allows, to one of two builds
 * of the same loop.
 */
#include "engine/png/PngRowFilter.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/base/Assert.h"
#include "engine/base/CpuFeatures.h"

namespace tindrel {
namespace {

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define TINDREL_AVX2_PAETH 1
// Forced inlining compiles paethRow's body inside each caller, so the copy in paethRowAvx2 gets
// that function's AVX2 target.
#define TINDREL_INLINE inline __attribute__((always_inline))
#else
#define TINDREL_INLINE inline
#endif

// Branch-free in 16-bit lanes so the compiler vectorises it: screen captures take Paeth for
// their rows (bench/README.md, "PNG encoding", has the figures).
TINDREL_INLINE std::uint8_t paethPredictor(std::int16_t left,
                                           std::int16_t up,
                                           std::int16_t upLeft) {
  // With p = left + up - upLeft, these are p's distances to left, up and upLeft, without forming
  // p. For left 10, up 20, upLeft 12 they are 8, -2 and 6, so up is predicted. Values stay within
  // -510..510, which fits the lanes.
  std::int16_t pa = std::int16_t(up - upLeft);
  std::int16_t pb = std::int16_t(left - upLeft);
  std::int16_t pc = std::int16_t(pa + pb);
  // Signs are dropped only now because pc is the sum of the signed pa and pb.
  pa = pa < 0 ? std::int16_t(-pa) : pa;
  pb = pb < 0 ? std::int16_t(-pb) : pb;
  pc = pc < 0 ? std::int16_t(-pc) : pc;
  // Ties go to left, then up, then upLeft; a decoder breaks them in the same order, so changing a
  // comparison corrupts the picture.
  const std::int16_t upOrUpLeft = pb <= pc ? up : upLeft;
  return std::uint8_t(pa <= pb && pa <= pc ? left : upOrUpLeft);
}

TINDREL_INLINE void paethRow(const std::uint8_t* __restrict cur,
                             const std::uint8_t* __restrict prev,
                             std::uint8_t* __restrict out,
                             std::size_t n,
                             std::size_t bpp) {
  // The first pixel has no left neighbour; with left and upLeft as 0 the predictor comes down to
  // up.
  const std::size_t head = bpp < n ? bpp : n;
  for (std::size_t i = 0; i < head; ++i)
    out[i] = std::uint8_t(cur[i] - prev[i]);
  for (std::size_t i = head; i < n; ++i)
    out[i] = std::uint8_t(cur[i] - paethPredictor(cur[i - bpp], prev[i], prev[i - bpp]));
}

void paethRowBaseline(const std::uint8_t* cur,
                      const std::uint8_t* prev,
                      std::uint8_t* out,
                      std::size_t n,
                      std::size_t bpp) {
  paethRow(cur, prev, out, n, bpp);
}

#ifdef TINDREL_AVX2_PAETH
// The same loop with twice the lanes, picked at run time (bench/README.md, "PNG encoding").
__attribute__((target("avx2"))) void paethRowAvx2(const std::uint8_t* cur,
                                                  const std::uint8_t* prev,
                                                  std::uint8_t* out,
                                                  std::size_t n,
                                                  std::size_t bpp) {
  paethRow(cur, prev, out, n, bpp);
}
#endif

using PaethRowFunction =
    void (*)(const std::uint8_t*, const std::uint8_t*, std::uint8_t*, std::size_t, std::size_t);

PaethRowFunction paethRowForThisCpu() {
#ifdef TINDREL_AVX2_PAETH
  if (avx2Allowed())
    return paethRowAvx2;
#endif
  return paethRowBaseline;
}

#undef TINDREL_INLINE
#undef TINDREL_AVX2_PAETH

std::uint64_t signedAbsSum(const std::uint8_t* row, std::size_t n) {
  // Bytes count as distances from zero modulo 256: 255 adds 1, 128 adds 128.
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < n; ++i)
    sum += std::uint64_t(std::abs(int(std::int8_t(row[i]))));
  return sum;
}

}  // namespace

// __restrict lets the compiler vectorise the loops.
void filterRow(PngRowFilter filter,
               const std::uint8_t* __restrict cur,
               const std::uint8_t* __restrict prev,
               std::uint8_t* __restrict out,
               std::size_t n,
               std::size_t bpp) {
  const std::size_t head = bpp < n ? bpp : n;
  switch (filter) {
    case PngRowFilter::Adaptive:
    case PngRowFilter::Sampled:
    case PngRowFilter::Tried:
      // Choices among the fixed filters, made before a row is filtered.
      TINDREL_ASSERT(!"filterRow takes a fixed filter");
      [[fallthrough]];
    case PngRowFilter::None:
      std::memcpy(out, cur, n);
      break;
    case PngRowFilter::Sub:
      std::memcpy(out, cur, head);
      for (std::size_t i = head; i < n; ++i)
        out[i] = std::uint8_t(cur[i] - cur[i - bpp]);
      break;
    case PngRowFilter::Up:
      for (std::size_t i = 0; i < n; ++i)
        out[i] = std::uint8_t(cur[i] - prev[i]);
      break;
    case PngRowFilter::Average:
      for (std::size_t i = 0; i < head; ++i)
        out[i] = std::uint8_t(cur[i] - (prev[i] >> 1));
      // The sum is taken as int, so its carry survives: 200 and 100 average to 150.
      for (std::size_t i = head; i < n; ++i)
        out[i] = std::uint8_t(cur[i] - ((cur[i - bpp] + prev[i]) >> 1));
      break;
    case PngRowFilter::Paeth: {
      // Initialised once, on the first Paeth row, even when several threads arrive together.
      static const PaethRowFunction paeth = paethRowForThisCpu();
      paeth(cur, prev, out, n, bpp);
      break;
    }
  }
}

void filterScanlines(std::uint8_t* scanlines,
                     std::size_t rowBytes,
                     std::uint32_t height,
                     unsigned bytesPerPixel,
                     PngRowFilter filter) {
  // PngFilterChoice and PngFilterTrials resolve them
  TINDREL_ASSERT(filter != PngRowFilter::Sampled && filter != PngRowFilter::Tried);
  const std::size_t stride = rowBytes + 1;
  if (filter == PngRowFilter::None || filter == PngRowFilter::Sampled ||
      filter == PngRowFilter::Tried) {
    for (std::uint32_t y = 0; y < height; ++y)
      scanlines[y * stride] = 0;
    return;
  }

  constexpr PngRowFilter kCandidates[] = {PngRowFilter::None, PngRowFilter::Sub, PngRowFilter::Up,
                                          PngRowFilter::Average, PngRowFilter::Paeth};
  const std::vector<std::uint8_t> zeros(rowBytes, 0);
  std::vector<std::uint8_t> trial(rowBytes);
  std::vector<std::uint8_t> best(rowBytes);

  // Bottom up, so the row above is still unfiltered when a row is filtered.
  for (std::uint32_t y = height; y-- > 0;) {
    std::uint8_t* row = scanlines + std::size_t(y) * stride;
    const std::uint8_t* prev = y > 0 ? row - stride + 1 : zeros.data();
    PngRowFilter chosen = filter;
    if (filter == PngRowFilter::Adaptive) {
      // Any real sum is smaller, so the first candidate is taken and best is filled.
      std::uint64_t bestSum = UINT64_MAX;
      for (PngRowFilter candidate : kCandidates) {
        filterRow(candidate, row + 1, prev, trial.data(), rowBytes, bytesPerPixel);
        const std::uint64_t sum = signedAbsSum(trial.data(), rowBytes);
        // On a tie the earlier candidate stays, so an all-zero row keeps None.
        if (sum < bestSum) {
          bestSum = sum;
          chosen = candidate;
          best.swap(trial);
        }
      }
    } else {
      filterRow(filter, row + 1, prev, best.data(), rowBytes, bytesPerPixel);
    }
    // The enumerator's value is written as the filter type byte a decoder reads.
    row[0] = std::uint8_t(chosen);
    // Copied back only now, since every candidate needs the unfiltered row.
    std::memcpy(row + 1, best.data(), rowBytes);
  }
}

}  // namespace tindrel
