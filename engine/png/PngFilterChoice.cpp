#include "engine/png/PngFilterChoice.h"

#include <libdeflate.h>

#include <vector>

#include "engine/png/PngDeflate.h"

namespace tindrel {
namespace {

// One band of kBandRows rows out of every kBandStride: a sixteenth of the picture, from top to
// bottom, so a moving window or a static border is seen wherever it is.
constexpr std::uint32_t kBandRows = 8;
constexpr std::uint32_t kBandStride = 128;

// Level 1 ranks the two filters as the writer's level does on every GIF of bench/png_encode,
// at a fraction of the cost.
constexpr int kTrialLevel = 1;

std::size_t compressedSize(const std::vector<std::uint8_t>& data) {
  libdeflate_compressor* compressor = threadCompressor(kTrialLevel);
  if (!compressor)
    return data.size();
  std::vector<std::uint8_t> out(libdeflate_zlib_compress_bound(compressor, data.size()));
  return libdeflate_zlib_compress(compressor, data.data(), data.size(), out.data(), out.size());
}

// Bands of rows filtered with `filter`, each row after its type byte as in the PNG stream.
std::vector<std::uint8_t> filteredSample(PngRowFilter filter,
                                         const std::uint8_t* scanlines,
                                         std::size_t rowBytes,
                                         std::uint32_t height,
                                         unsigned bytesPerPixel) {
  const std::size_t stride = rowBytes + 1;
  const std::vector<std::uint8_t> zeros(rowBytes, 0);
  std::vector<std::uint8_t> sample;
  for (std::uint32_t band = 0; band < height; band += kBandStride) {
    for (std::uint32_t y = band; y < height && y < band + kBandRows; ++y) {
      const std::uint8_t* row = scanlines + std::size_t(y) * stride + 1;
      const std::uint8_t* above = y > 0 ? row - stride : zeros.data();
      const std::size_t at = sample.size();
      sample.resize(at + stride);
      sample[at] = std::uint8_t(filter);
      filterRow(filter, row, above, &sample[at + 1], rowBytes, bytesPerPixel);
    }
  }
  return sample;
}

}  // namespace

PngRowFilter chooseRowFilter(const std::uint8_t* scanlines,
                             std::size_t rowBytes,
                             std::uint32_t height,
                             unsigned bytesPerPixel) {
  const std::size_t none = compressedSize(
      filteredSample(PngRowFilter::None, scanlines, rowBytes, height, bytesPerPixel));
  const std::size_t paeth = compressedSize(
      filteredSample(PngRowFilter::Paeth, scanlines, rowBytes, height, bytesPerPixel));
  // Short bands favour Paeth: they hide the long-distance repeats that unfiltered rows
  // compress with. Where Paeth really pays (screen captures) it halves the sample.
  return paeth * 3 < none * 2 ? PngRowFilter::Paeth : PngRowFilter::None;
}

}  // namespace tindrel
