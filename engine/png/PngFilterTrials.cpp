#include "engine/png/PngFilterTrials.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstring>

#include "engine/png/PngDeflate.h"
#include "engine/png/PngRowFilter.h"

namespace tindrel {
namespace {

constexpr PngRowFilter kWays[] = {PngRowFilter::None, PngRowFilter::Paeth, PngRowFilter::Adaptive};
constexpr std::size_t kWayCount = sizeof kWays / sizeof kWays[0];

// Tried at the deep level when level 1 writes it within this many sevenths of the best.
constexpr std::size_t kTriedWithinSevenths = 8;

// The scanlines filtered one way into `filtered`, compressed at `level` into `out`; false
// without a compressor.
bool compressFiltered(const std::uint8_t* scanlines,
                      std::size_t rowBytes,
                      std::uint32_t height,
                      unsigned bytesPerPixel,
                      PngRowFilter way,
                      int level,
                      std::vector<std::uint8_t>& filtered,
                      std::vector<std::uint8_t>& out) {
  libdeflate_compressor* compressor = threadCompressor(level);
  if (!compressor)
    return false;
  if (!filtered.empty())
    std::memcpy(filtered.data(), scanlines, filtered.size());
  filterScanlines(filtered.data(), rowBytes, height, bytesPerPixel, way);
  out.resize(libdeflate_zlib_compress_bound(compressor, filtered.size()));
  out.resize(libdeflate_zlib_compress(compressor, filtered.data(), filtered.size(), out.data(),
                                      out.size()));
  return true;
}

}  // namespace

std::vector<std::uint8_t> smallestFilteredStream(const std::uint8_t* scanlines,
                                                 std::size_t rowBytes,
                                                 std::uint32_t height,
                                                 unsigned bytesPerPixel,
                                                 int level) {
  std::vector<std::uint8_t> filtered((rowBytes + 1) * height);
  std::vector<std::uint8_t> stream;
  std::size_t quick[kWayCount];
  for (std::size_t k = 0; k < kWayCount; ++k) {
    if (!compressFiltered(scanlines, rowBytes, height, bytesPerPixel, kWays[k], 1, filtered,
                          stream))
      return {};
    quick[k] = stream.size();
  }
  const std::size_t quickest = *std::min_element(quick, quick + kWayCount);
  // Paeth and Adaptive come out within a fraction of a percent of each other at the deep level
  // where either pays (screen captures, the render): the one level 1 prefers stands for both.
  const std::size_t leftOut = quick[1] <= quick[2] ? 2 : 1;
  std::vector<std::uint8_t> best;
  for (std::size_t k = 0; k < kWayCount; ++k) {
    if (k == leftOut || quick[k] * 7 > quickest * kTriedWithinSevenths)
      continue;
    if (!compressFiltered(scanlines, rowBytes, height, bytesPerPixel, kWays[k], level, filtered,
                          stream))
      return {};
    if (best.empty() || stream.size() < best.size())
      best.swap(stream);
  }
  return best;
}

}  // namespace tindrel
