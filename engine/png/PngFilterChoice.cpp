#include "engine/png/PngFilterChoice.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "engine/png/PngDeflate.h"

namespace tindrel {
namespace {

// One band of kBandRows rows out of every kBandStride: a sixteenth of the picture, from top to
// bottom, so a moving window or a static border is seen wherever it is.
constexpr std::uint32_t kBandRows = 8;
constexpr std::uint32_t kBandStride = 128;

// Bands the sample needs before a small saving of Paeth's at the written level is trusted.
constexpr std::uint32_t kBandsToTrustATwentieth = 4;

// Level 1 ranks the two filters as the writer's level does on every GIF of bench/png_encode,
// at a fraction of the cost.
constexpr int kTrialLevel = 1;

// Truecolour: every fourth row (every eighth misjudged lossy WebP frames in bench_png_encode).
constexpr std::uint32_t kTruecolourRowStep = 4;
// Paeth where its measure is below this share of the better of Sub and Up (see below).
constexpr std::uint64_t kPaethMeasureInPercent = 85;

std::size_t compressedSize(const std::vector<std::uint8_t>& data, int level = kTrialLevel) {
  libdeflate_compressor* compressor = threadCompressor(level);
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

std::uint64_t magnitudeSum(const std::uint8_t* bytes, std::size_t n) {
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < n; ++i)
    sum += std::uint64_t(std::abs(int(std::int8_t(bytes[i]))));
  return sum;
}

// The level for a sample that level 1 compressed to `ratio` of its size, after
// bench_png_encode on GIFs of each kind (bench/README.md, "PNG encoding"). Repetitive pictures
// (screens, flat or ordered-dither areas, below a quarter) gain up to a quarter of their bytes
// from the deepest lazy search, which costs little there as long matches skip most positions.
// Error-diffused video (a third to a half) gains under 1 % a level for a quarter more time each.
// Noise-like pictures gain nothing measurable from any level.
constexpr int kRepetitiveLevel = 7;
constexpr int kRepetitiveShallowerLevel = 6;
// --compression fast for the rest: level 1 writes 10.9 % more than level 5 on the GIF with a
// palette per frame, level 2 4.7 % more for a tenth more time (bench/README.md, "--compression").
constexpr int kFastLevel = 2;
int levelFor(double ratio) {
  if (ratio < 0.25)
    return kRepetitiveLevel;
  if (ratio < 0.65)
    return 5;
  return 4;
}

}  // namespace

PaletteEncoding choosePaletteEncoding(const std::uint8_t* scanlines,
                                      std::size_t rowBytes,
                                      std::uint32_t height,
                                      unsigned bytesPerPixel,
                                      PngRowFilter filter,
                                      int level) {
  PaletteEncoding chosen{filter, level};
  const bool byContent = level == kLevelByContent || level == kLevelFastByContent;
  if (filter != PngRowFilter::Sampled && !byContent)
    return chosen;
  // A choice among filters (Sampled, Adaptive) is judged by the unfiltered sample.
  const bool fixedFilter = filter != PngRowFilter::Sampled && filter != PngRowFilter::Adaptive &&
                           filter != PngRowFilter::Tried;
  const std::vector<std::uint8_t> plain = filteredSample(
      fixedFilter ? filter : PngRowFilter::None, scanlines, rowBytes, height, bytesPerPixel);
  std::size_t size = compressedSize(plain);
  std::vector<std::uint8_t> paethSample;
  // Short bands favour Paeth: they hide the long-distance repeats that unfiltered rows
  // compress with. Where Paeth really pays (screen captures) it halves the sample.
  const auto paethPays = [](std::size_t paeth, std::size_t none) { return paeth * 3 < none * 2; };
  if (filter == PngRowFilter::Sampled) {
    chosen.filter = PngRowFilter::None;
    paethSample = filteredSample(PngRowFilter::Paeth, scanlines, rowBytes, height, bytesPerPixel);
    const std::size_t paeth = compressedSize(paethSample);
    if (paethPays(paeth, size)) {
      chosen.filter = PngRowFilter::Paeth;
      size = paeth;
    }
  }
  if (byContent)
    chosen.level = plain.empty() ? 4 : levelFor(double(size) / double(plain.size()));
  if (level == kLevelFastByContent && chosen.level < kRepetitiveLevel)
    chosen.level = kFastLevel;
  // Repetitive pictures: level 1 finds few of the long repeats that the deep search finds in
  // unfiltered rows, and so favours Paeth where the written picture comes out smaller without
  // it (flat frames with a moving part: 15 % smaller). Judged again at the level written.
  // A sample of four bands or more (pictures over 384 rows) ranks the two as the whole picture
  // does wherever they are within a third: Paeth when it saves a twentieth there (the 1280x720
  // render: 0.85-0.93 of the sample, 0.92-0.95 of the picture, and faster to compress). One
  // band misleads: a 48x48 frame at 0.85 of its sample came out 1.11 of the picture.
  if (filter == PngRowFilter::Sampled && chosen.level >= kRepetitiveLevel && !plain.empty()) {
    const std::size_t paeth = compressedSize(paethSample, chosen.level);
    const std::size_t none = compressedSize(plain, chosen.level);
    const bool manyBands = height > kBandStride * (kBandsToTrustATwentieth - 1);
    chosen.filter = paethPays(paeth, none) || (manyBands && paeth * 20 < none * 19)
                        ? PngRowFilter::Paeth
                        : PngRowFilter::None;
    // Where the deepest search buys little (under 2 % of the sample), level 6 is taken for its
    // quarter less time: the 640x480 life GIF (0.977 of ImageMagick's bytes instead of 0.968, for
    // 0.62 s instead of 0.76). Ordered dithering and test cards keep level 7, which saves them
    // far more (bench/README.md, "The level by content").
    if (byContent) {
      const bool paethChosen = chosen.filter == PngRowFilter::Paeth;
      const std::size_t shallower =
          compressedSize(paethChosen ? paethSample : plain, kRepetitiveShallowerLevel);
      if (shallower * 100 < (paethChosen ? paeth : none) * 102)
        chosen.level = kRepetitiveShallowerLevel;
    }
  }
  return chosen;
}

PngRowFilter chooseTruecolourFilter(const std::uint8_t* scanlines,
                                    std::size_t rowBytes,
                                    std::uint32_t height,
                                    unsigned bytesPerPixel) {
  // Truecolour samples are quantities, so the usual measure (the sum of the filtered bytes as
  // signed magnitudes) ranks Sub and Up as compressing them does, without a trial.
  const std::size_t stride = rowBytes + 1;
  std::vector<std::uint8_t> filtered(rowBytes);
  std::uint64_t sub = 0, up = 0, paeth = 0;
  for (std::uint32_t y = 1; y < height; y += kTruecolourRowStep) {
    const std::uint8_t* row = scanlines + std::size_t(y) * stride + 1;
    filterRow(PngRowFilter::Sub, row, row - stride, filtered.data(), rowBytes, bytesPerPixel);
    sub += magnitudeSum(filtered.data(), rowBytes);
    filterRow(PngRowFilter::Up, row, row - stride, filtered.data(), rowBytes, bytesPerPixel);
    up += magnitudeSum(filtered.data(), rowBytes);
    filterRow(PngRowFilter::Paeth, row, row - stride, filtered.data(), rowBytes, bytesPerPixel);
    paeth += magnitudeSum(filtered.data(), rowBytes);
  }
  // The measure flatters Paeth: on filmed video it sums to 0.91-0.96 of Up and compresses 2-4 %
  // worse, on lossy and lossless WebP frames to 0.70-0.81 and up to 2 % better.
  if (paeth * 100 < std::min(sub, up) * kPaethMeasureInPercent)
    return PngRowFilter::Paeth;
  return up < sub ? PngRowFilter::Up : PngRowFilter::Sub;
}

}  // namespace tindrel
