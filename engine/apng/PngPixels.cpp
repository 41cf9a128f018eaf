#include "engine/apng/PngPixels.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/base/CpuFeatures.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define TINDREL_RGB_SHUFFLE 1
#endif

namespace tindrel {
namespace {

struct DecompressorFree {
  void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

libdeflate_decompressor* threadDecompressor() {
  thread_local std::unique_ptr<libdeflate_decompressor, DecompressorFree> decompressor(
      libdeflate_alloc_decompressor());
  return decompressor.get();
}

// Inflates the zlib stream into `out` (sized to what the image needs); returns the bytes it
// gave. The Adler-32 check is not looked at: browsers show images whose data is whole but whose
// checksum is wrong. Data beyond what the image needs is ignored, as libpng does.
std::size_t inflateZlib(const std::uint8_t* in,
                        std::size_t inSize,
                        std::vector<std::uint8_t>& out) {
  libdeflate_decompressor* d = threadDecompressor();
  if (!d || inSize < 2)
    return 0;
  const unsigned cmf = in[0], flg = in[1];
  if ((cmf & 0x0f) != 8 || (cmf >> 4) > 7 || (cmf * 256 + flg) % 31 != 0 || (flg & 0x20))
    return 0;
  const std::size_t need = out.size();
  std::size_t inUsed = 0, outGot = 0;
  libdeflate_result r = libdeflate_deflate_decompress_ex(d, in + 2, inSize - 2, out.data(),
                                                         out.size(), &inUsed, &outGot);
  // More data than the image needs: inflate into a larger buffer and keep the start. The
  // buffer is bounded (at most twice the need, or 1 MiB more): a stream that yields more still
  // counts as undecodable rather than taking memory without limit.
  if (r == LIBDEFLATE_INSUFFICIENT_SPACE) {
    const std::size_t most = (inSize - 2) * 1032 + 64;  // deflate expands at most 1032 times
    const std::size_t bound = std::min(most, need + std::max<std::size_t>(need, 1u << 20));
    std::vector<std::uint8_t> larger(bound);
    r = libdeflate_deflate_decompress_ex(d, in + 2, inSize - 2, larger.data(), larger.size(),
                                         &inUsed, &outGot);
    if (r == LIBDEFLATE_SUCCESS) {
      std::memcpy(out.data(), larger.data(), need);
      return need;
    }
  }
  // libdeflate gives nothing back from a stream that breaks off: such data counts as none.
  return r == LIBDEFLATE_SUCCESS ? outGot : 0;
}

std::uint8_t paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc)
    return std::uint8_t(a);
  return std::uint8_t(pb <= pc ? b : c);
}

// Undoes one row's filter in place; `prior` is the row above (nullptr for the first).
bool unfilterRow(std::uint8_t filter,
                 std::uint8_t* row,
                 const std::uint8_t* prior,
                 std::size_t size,
                 std::size_t bpp) {
  switch (filter) {
    case 0:
      return true;
    case 1:
      for (std::size_t i = bpp; i < size; ++i)
        row[i] = std::uint8_t(row[i] + row[i - bpp]);
      return true;
    case 2:
      if (prior) {
        for (std::size_t i = 0; i < size; ++i)
          row[i] = std::uint8_t(row[i] + prior[i]);
      }
      return true;
    case 3:
      for (std::size_t i = 0; i < size; ++i) {
        const unsigned left = i >= bpp ? row[i - bpp] : 0;
        const unsigned up = prior ? prior[i] : 0;
        row[i] = std::uint8_t(row[i] + ((left + up) >> 1));
      }
      return true;
    case 4:
      for (std::size_t i = 0; i < size; ++i) {
        const int left = i >= bpp ? row[i - bpp] : 0;
        const int up = prior ? prior[i] : 0;
        const int upLeft = (prior && i >= bpp) ? prior[i - bpp] : 0;
        row[i] = std::uint8_t(row[i] + paeth(left, up, upLeft));
      }
      return true;
    default:
      return false;
  }
}

unsigned channelsOf(std::uint8_t colourType) {
  switch (colourType) {
    case 2:
      return 3;
    case 4:
      return 2;
    case 6:
      return 4;
    default:
      return 1;
  }
}

// 8-bit RGB to opaque RGBA, `count` pixels.
void rgbToRgba(const std::uint8_t* row, std::uint32_t count, std::uint8_t* dst) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  // A pixel's three bytes and the next one's first as one word, its top byte made opaque:
  // a load and a store a pixel instead of four bytes (the last pixel reads no further).
  for (; count > 1; --count, dst += 4, row += 3) {
    std::uint32_t pixel;
    std::memcpy(&pixel, row, 4);
    pixel |= 0xff000000u;
    std::memcpy(dst, &pixel, 4);
  }
#endif
  for (std::uint32_t x = 0; x < count; ++x, dst += 4, row += 3) {
    dst[0] = row[0];
    dst[1] = row[1];
    dst[2] = row[2];
    dst[3] = 255;
  }
}

#ifdef TINDREL_RGB_SHUFFLE
// The same, eight pixels a step: each 128-bit half spreads four pixels' twelve bytes.
__attribute__((target("avx2"))) void rgbToRgbaShuffled(const std::uint8_t* row,
                                                       std::uint32_t count,
                                                       std::uint8_t* dst) {
  const __m256i spread = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1,  //
                                          0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m256i opaque = _mm256_set1_epi32(int(0xff000000u));
  std::uint32_t x = 0;
  // Each step reads 28 bytes from the first pixel's: stop where that would pass the row.
  for (; x + 10 <= count; x += 8) {
    const std::uint8_t* in = row + std::size_t(x) * 3;
    const __m256i bytes = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(in + 12),
                                              reinterpret_cast<const __m128i*>(in));
    const __m256i pixels = _mm256_or_si256(_mm256_shuffle_epi8(bytes, spread), opaque);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + std::size_t(x) * 4), pixels);
  }
  rgbToRgba(row + std::size_t(x) * 3, count - x, dst + std::size_t(x) * 4);
}
#endif

// One unfiltered row to RGBA pixels x0, x0 + dx, ... of `dst`.
void convertRow(const PngPixelFormat& f,
                const std::uint8_t* row,
                std::uint32_t count,
                std::uint8_t* dst,
                std::size_t dx) {
  const unsigned depth = f.bitDepth;
  const unsigned channels = channelsOf(f.colourType);
  // The common layouts of whole rows without the per-sample dispatch.
  if (depth == 8 && dx == 1 && f.colourType == 6) {
    std::memcpy(dst, row, std::size_t(count) * 4);
    return;
  }
  if (depth == 8 && dx == 1 && f.colourType == 2 && !f.hasTrns) {
#ifdef TINDREL_RGB_SHUFFLE
    if (avx2Allowed()) {
      rgbToRgbaShuffled(row, count, dst);
      return;
    }
#endif
    rgbToRgba(row, count, dst);
    return;
  }
  const auto sample = [&](std::size_t i) -> unsigned {
    if (depth == 8)
      return row[i];
    if (depth == 16)
      return unsigned(row[2 * i]) << 8 | row[2 * i + 1];
    const std::size_t bit = i * depth;
    return (row[bit / 8] >> (8 - depth - bit % 8)) & ((1u << depth) - 1);
  };
  // 16-bit samples keep their high byte, as libpng's strip does for browsers.
  const auto to8 = [&](unsigned v) -> std::uint8_t {
    if (depth == 16)
      return std::uint8_t(v >> 8);
    if (depth == 8)
      return std::uint8_t(v);
    return std::uint8_t(v * 255 / ((1u << depth) - 1));
  };
  for (std::uint32_t x = 0; x < count; ++x, dst += dx * 4) {
    const std::size_t s = std::size_t(x) * channels;
    switch (f.colourType) {
      case 0: {
        const unsigned g = sample(s);
        dst[0] = dst[1] = dst[2] = to8(g);
        dst[3] = (f.hasTrns && g == f.trnsKey[0]) ? 0 : 255;
        break;
      }
      case 2: {
        const unsigned r = sample(s), g = sample(s + 1), b = sample(s + 2);
        dst[0] = to8(r);
        dst[1] = to8(g);
        dst[2] = to8(b);
        dst[3] =
            (f.hasTrns && r == f.trnsKey[0] && g == f.trnsKey[1] && b == f.trnsKey[2]) ? 0 : 255;
        break;
      }
      case 3:
        std::memcpy(dst, f.palette + sample(s) * 4, 4);
        break;
      case 4:
        dst[0] = dst[1] = dst[2] = to8(sample(s));
        dst[3] = to8(sample(s + 1));
        break;
      default:
        dst[0] = to8(sample(s));
        dst[1] = to8(sample(s + 1));
        dst[2] = to8(sample(s + 2));
        dst[3] = to8(sample(s + 3));
        break;
    }
  }
}

constexpr std::size_t kKeptInflateBytes = std::size_t(32) << 20;

struct Pass {
  std::uint32_t x0, y0, dx, dy;
};
constexpr Pass kWhole[1] = {{0, 0, 1, 1}};
constexpr Pass kAdam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                            {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

}  // namespace

namespace {

// Where one image's filtered rows lie in its inflated data, pass by pass.
struct FilteredLayout {
  std::uint64_t bitsPerPixel = 0;
  std::size_t bpp = 1;  // bytes a filter steps back
  const Pass* passes = kWhole;
  std::size_t passCount = 1;
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  FilteredLayout(const PngPixelFormat& format, std::uint32_t w, std::uint32_t h)
      : bitsPerPixel(std::uint64_t(channelsOf(format.colourType)) * format.bitDepth),
        bpp(std::size_t(std::max<std::uint64_t>(1, bitsPerPixel / 8))),
        passes(format.interlaced ? kAdam7 : kWhole),
        passCount(format.interlaced ? 7 : 1),
        width(w),
        height(h) {}

  // Pass `p`'s size in pixels and its bytes (a filter byte a row); 0 bytes for an empty pass.
  std::uint64_t passSize(const Pass& p, std::uint32_t& w, std::uint32_t& h) const {
    w = width > p.x0 ? (width - p.x0 + p.dx - 1) / p.dx : 0;
    h = height > p.y0 ? (height - p.y0 + p.dy - 1) / p.dy : 0;
    return (w == 0 || h == 0) ? 0 : std::uint64_t(h) * (1 + rowBytes(w));
  }
  std::size_t rowBytes(std::uint32_t w) const { return std::size_t((w * bitsPerPixel + 7) / 8); }
  std::uint64_t totalBytes() const {
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < passCount; ++i) {
      std::uint32_t w, h;
      total += passSize(passes[i], w, h);
    }
    return total;
  }
};

}  // namespace

void decodePngPixels(const PngPixelFormat& format,
                     const std::uint8_t* compressed,
                     std::size_t compressedSize,
                     std::uint32_t width,
                     std::uint32_t height,
                     RgbaImage& out,
                     std::uint32_t& rowsDecoded) {
  rowsDecoded = 0;
  out.width = width;
  out.height = height;
  // Rows past rowsDecoded are not read: a picture reused from the frame before is not cleared.
  out.pixels.resize(std::size_t(width) * height * 4);
  const FilteredLayout layout(format, width, height);
  // Only the bytes inflated are read, so the buffer kept from the thread's last frame serves;
  // one of a huge frame is not kept.
  thread_local std::vector<std::uint8_t> kept;
  std::vector<std::uint8_t> raw;
  std::swap(raw, kept);
  raw.resize(std::size_t(layout.totalBytes()));
  const auto keep = [&] {
    if (raw.capacity() <= kKeptInflateBytes)
      std::swap(raw, kept);
  };
  const std::size_t got = inflateZlib(compressed, compressedSize, raw);

  std::size_t at = 0;
  for (std::size_t i = 0; i < layout.passCount; ++i) {
    const Pass& p = layout.passes[i];
    std::uint32_t w, h;
    if (layout.passSize(p, w, h) == 0)
      continue;
    const std::size_t rowBytes = layout.rowBytes(w);
    const std::uint8_t* prior = nullptr;
    for (std::uint32_t r = 0; r < h; ++r, at += rowBytes + 1) {
      std::uint8_t* row = raw.data() + at + 1;
      if (at + rowBytes + 1 > got || !unfilterRow(row[-1], row, prior, rowBytes, layout.bpp)) {
        keep();
        return;  // the data ends here; rows below keep what is under them
      }
      prior = row;
      const std::uint32_t y = p.y0 + r * p.dy;
      convertRow(format, row, w, out.row(y) + std::size_t(p.x0) * 4, p.dx);
      if (!format.interlaced)
        rowsDecoded = y + 1;
    }
  }
  rowsDecoded = height;
  keep();
}

// decodePngPixels gives every row exactly when the stream inflates to every row's bytes and
// each row names a filter it knows: the same two tests, without unfiltering or converting.
bool pngPixelsWhole(const PngPixelFormat& format,
                    const std::uint8_t* compressed,
                    std::size_t compressedSize,
                    std::uint32_t width,
                    std::uint32_t height,
                    std::vector<std::uint8_t>& raw) {
  const FilteredLayout layout(format, width, height);
  raw.resize(std::size_t(layout.totalBytes()));
  if (inflateZlib(compressed, compressedSize, raw) != raw.size())
    return false;
  std::size_t at = 0;
  for (std::size_t i = 0; i < layout.passCount; ++i) {
    std::uint32_t w, h;
    if (layout.passSize(layout.passes[i], w, h) == 0)
      continue;
    const std::size_t rowBytes = layout.rowBytes(w);
    for (std::uint32_t r = 0; r < h; ++r, at += rowBytes + 1) {
      if (raw[at] > 4)
        return false;
    }
  }
  return true;
}

void blendOverStraight(std::uint8_t* dst, const std::uint8_t* src, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i, dst += 4, src += 4) {
    const unsigned a = src[3];
    if (a == 0)
      continue;
    const unsigned da = dst[3];
    if (a == 255 || da == 0) {
      std::memcpy(dst, src, 4);
      continue;
    }
    // Straight-alpha "over", rounded to nearest: it gives the browser's every pixel in the
    // corpus (truncating misses one in ten).
    const unsigned dstWeight = da * (255 - a);
    const unsigned outA255 = a * 255 + dstWeight;
    for (int c = 0; c < 3; ++c)
      dst[c] = std::uint8_t((src[c] * a * 255 + dst[c] * dstWeight + outA255 / 2) / outA255);
    dst[3] = std::uint8_t((outA255 + 127) / 255);
  }
}

}  // namespace tindrel
