#include "tindrel/FrameChanges.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/compose/FrameNeighbour.h"
#include "tindrel/FrameImage.h"

namespace tindrel {
namespace {

bool samePixel(const std::uint8_t* a, const std::uint8_t* b) {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::memcpy(&x, a, 4);
  std::memcpy(&y, b, 4);
  return x == y || (a[3] == 0 && b[3] == 0);
}

bool sameSize(const RgbaImage& a, const RgbaImage& b) {
  return a.width == b.width && a.height == b.height && a.pixels.size() == b.pixels.size();
}

// The lower middle value of `values` (reordered), 0 for none.
std::uint64_t median(std::vector<std::uint64_t>& values) {
  if (values.empty())
    return 0;
  const auto middle = values.begin() + std::ptrdiff_t((values.size() - 1) / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

}  // namespace

std::uint64_t changedPixelCount(const RgbaImage& before, const RgbaImage& after) {
  const std::size_t pixels = after.pixels.size() / 4;
  if (!sameSize(before, after))
    return pixels;
  const std::uint8_t* a = before.pixels.data();
  const std::uint8_t* b = after.pixels.data();
  std::uint64_t changed = 0;
  std::size_t i = 0;
#if defined(__SSE2__)
  // Four pixels a compare: a split's walk counts every APNG, WebP and AVIF frame this way, and
  // a pixel at a time it was a third of the walking thread's time.
  // Same pixels are counted in the lanes (a match is -1), summed once at the end: a popcount
  // per compare is a library call where the target does not promise the instruction.
  const __m128i alpha = _mm_set1_epi32(std::int32_t(0xff000000u));
  const __m128i zero = _mm_setzero_si128();
  __m128i sameCounts = zero;
  for (; i + 4 <= pixels; i += 4) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 4 * i));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 4 * i));
    const __m128i bothClear = _mm_cmpeq_epi32(_mm_and_si128(_mm_or_si128(x, y), alpha), zero);
    sameCounts = _mm_sub_epi32(sameCounts, _mm_or_si128(_mm_cmpeq_epi32(x, y), bothClear));
  }
  alignas(16) std::uint32_t lanes[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes), sameCounts);
  // A lane holds at most a quarter of the pixels: 32 bits are enough below 16 G pixels.
  changed = i - (std::uint64_t(lanes[0]) + lanes[1] + lanes[2] + lanes[3]);
#endif
  for (; i < pixels; ++i)
    changed += samePixel(a + 4 * i, b + 4 * i) ? 0 : 1;
  return changed;
}

std::uint64_t changedPixelCount(const IndexedImage& before, const IndexedImage& after) {
  const std::size_t pixels = after.indices.size();
  if (before.width != after.width || before.height != after.height ||
      before.indices.size() != pixels)
    return pixels;
  // Each colour stands for the first index of `before`'s palette that has it (all transparent
  // entries are one colour); 256 for a colour it lacks. A pixel then compares as two lookups.
  const auto key = [](const RgbaColour& c) { return c[3] == 0 ? 0u : packRgba(c); };
  const auto colour = [](const std::vector<RgbaColour>& palette, std::size_t index) {
    return index < palette.size() ? palette[index] : RgbaColour{0, 0, 0, 0};
  };
  std::unordered_map<std::uint32_t, std::uint16_t> firstWith;
  firstWith.reserve(512);
  for (std::size_t b = 0; b < 256; ++b)
    firstWith.emplace(key(colour(before.palette, b)), std::uint16_t(b));
  std::array<std::uint16_t, 256> was{};
  std::array<std::uint16_t, 256> is{};
  // Every index the pictures use (the engine's are within their palette) stands for itself:
  // the indices compare as they are.
  bool plain = before.palette.size() == after.palette.size();
  for (std::size_t i = 0; i < 256; ++i) {
    was[i] = firstWith[key(colour(before.palette, i))];
    const auto found = firstWith.find(key(colour(after.palette, i)));
    is[i] = found == firstWith.end() ? 256 : found->second;
    plain = plain && (i >= after.palette.size() || (was[i] == i && is[i] == i));
  }
  const std::uint8_t* x = before.indices.data();
  const std::uint8_t* y = after.indices.data();
  std::uint64_t changed = 0;
  if (plain) {
    for (std::size_t i = 0; i < pixels; ++i)
      changed += x[i] != y[i];
  } else {
    for (std::size_t i = 0; i < pixels; ++i)
      changed += was[x[i]] != is[y[i]];
  }
  return changed;
}

std::optional<std::vector<std::uint64_t>> changedPixelCounts(
    const ImageFile& file,
    const std::function<bool()>& keepGoing) {
  // The walk the split's record makes: palette indices compared while the frames are indexed.
  FrameImage image(file);
  FrameNeighbour neighbour;
  std::vector<std::optional<std::uint64_t>> known;
  for (std::size_t i = 0; i < image.frameCount(); ++i) {
    if (keepGoing && !keepGoing())
      return std::nullopt;
    image.selectActiveFrame(i);  // one step on from the last: the cursor paints one frame
    neighbour.next(i, image, &known);
  }
  std::vector<std::uint64_t> counts(image.frameCount(), 0);
  for (std::size_t i = 0; i < known.size(); ++i)
    counts[i] = known[i].value_or(0);
  return counts;
}

std::uint64_t bigChangeThreshold(const std::vector<std::uint64_t>& counts) {
  std::vector<std::uint64_t> values(counts.size() > 1 ? counts.begin() + 1 : counts.end(),
                                    counts.end());
  const std::uint64_t middle = median(values);
  for (std::uint64_t& value : values)
    value = value > middle ? value - middle : middle - value;
  const std::uint64_t deviation = median(values);
  return middle + std::max({4 * deviation, middle / 2, std::uint64_t(1)});
}

std::optional<std::size_t> nextBigChange(const std::vector<std::uint64_t>& counts,
                                         std::size_t from,
                                         int direction,
                                         std::uint64_t threshold) {
  if (direction > 0) {
    for (std::size_t i = from + 1; i < counts.size(); ++i)
      if (counts[i] >= threshold)
        return i;
  } else if (direction < 0) {
    for (std::size_t i = std::min(from, counts.size()); i-- > 0;)
      if (counts[i] >= threshold)
        return i;
  }
  return std::nullopt;
}

std::optional<std::size_t> largestChange(const std::vector<std::uint64_t>& counts) {
  const auto largest = std::max_element(counts.begin(), counts.end());
  if (largest == counts.end() || *largest == 0)
    return std::nullopt;
  return std::size_t(largest - counts.begin());
}

RgbaImage differencePicture(const RgbaImage& before, const RgbaImage& after) {
  RgbaImage shown;
  shown.width = after.width;
  shown.height = after.height;
  shown.pixels.resize(after.pixels.size());
  const bool compare = sameSize(before, after);
  const std::size_t pixels = after.pixels.size() / 4;
  for (std::size_t i = 0; i < pixels; ++i) {
    const std::uint8_t* from = after.pixels.data() + 4 * i;
    std::uint8_t* to = shown.pixels.data() + 4 * i;
    if (compare && !samePixel(before.pixels.data() + 4 * i, from)) {
      // Over magenta: 255, 0, 255.
      const unsigned alpha = from[3];
      const unsigned rest = 255 - alpha;
      to[0] = std::uint8_t((from[0] * alpha + 255 * rest + 127) / 255);
      to[1] = std::uint8_t((from[1] * alpha + 127) / 255);
      to[2] = std::uint8_t((from[2] * alpha + 255 * rest + 127) / 255);
      to[3] = 255;
    } else {
      // A quarter of the colour over a mid grey, opaque: the unchanged scene stays readable
      // but flat, so the full colours of the changed pixels stand out.
      const unsigned alpha = from[3];
      for (int c = 0; c < 3; ++c) {
        const unsigned colour = (from[c] * alpha + 128 * (255 - alpha) + 127) / 255;
        to[c] = std::uint8_t(96 + colour / 4);
      }
      to[3] = 255;
    }
  }
  return shown;
}

}  // namespace tindrel
