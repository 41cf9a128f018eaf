#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/base/CanvasClip.h"
#include "engine/compose/SnapshotCache.h"
#include "engine/compose/TablePixels.h"
#include "engine/gif/CanvasPalette.h"
#include "engine/gif/FrameDecoder.h"
#include "engine/gif/GifFile.h"
#include "tindrel/RgbaColour.h"

namespace tindrel {

// The canvas of one composition and the painting on it: disposing of the frame shown, painting
// the next one's decoded rows through its colour table, and what disposal 3 brings back. Pixels
// are canvas palette indices (std::uint8_t), (table, index) pairs (TablePixel) or packed RGBA
// (std::uint32_t). Changed rows are
// marked in the cache, so that it shares the bands that stayed.
template <class Pixel>
class CanvasPainter final : private RowSink {
 public:
  CanvasPainter(const GifFile& file,
                const ColourTables& tables,
                FrameDecoder& decoder,
                SnapshotCache<Pixel>& cache,
                Pixel clear)
      : file_(file),
        tables_(tables),
        width_(file.width()),
        height_(file.height()),
        clear_(clear),
        decoder_(decoder),
        cache_(cache) {}

  std::vector<Pixel>& canvas() { return canvas_; }
  const std::vector<Pixel>& canvas() const { return canvas_; }
  // The shown frame's area before it was painted, for disposal 3.
  std::vector<Pixel>& saved() { return saved_; }

  // Starts afresh from the clear canvas.
  void clear() {
    canvas_.assign(std::size_t(width_) * height_, clear_);
    saved_.clear();
    cache_.markAllDirty();
  }

  // Disposes of frame `shown` (none when `hasShown` is false), then paints `frame` over what
  // is left. True when it painted every pixel of the canvas.
  bool paint(std::size_t frame, bool hasShown, std::size_t shown) {
    if (hasShown)
      dispose(shown);
    const GifFrameRecord record = file_.frame(frame);
    const CanvasClip clip = clipToCanvas(record, width_, height_);
    saved_.clear();
    if (record.disposal == 3 && !clip.empty()) {
      // Restore-previous brings back this part of the canvas as it is now.
      saved_.reserve(clip.width() * clip.rows());
      for (std::uint32_t y = clip.y0; y < clip.y1; ++y) {
        const Pixel* row = canvas_.data() + std::size_t(y) * width_;
        saved_.insert(saved_.end(), row + clip.x0, row + clip.x1);
      }
    }
    painted_ = 0;
    if (!clip.empty()) {
      loadColours(frame, record);
      transparent_ = record.transparentIndex;
      paintLeft_ = clip.x0;
      paintTop_ = clip.y0;
      paintWidth_ = std::uint32_t(clip.width());
      decoder_.decode(frame, clip.rows(), *this);
      cache_.markDirty(clip.y0, clip.y1);
    }
    return painted_ == std::uint64_t(width_) * height_;
  }

 private:
  void loadColours(std::size_t frame, const GifFrameRecord& record) {
    identity_ = false;
    if constexpr (std::is_same_v<Pixel, TablePixel>) {
      for (std::size_t i = 0; i < 256; ++i)
        lut_[i] = tables_.pixel(frame, std::uint8_t(i));
    } else if constexpr (sizeof(Pixel) == 1) {
      file_.canvasPalette().mapFrame(record, file_.palette(record, table_), lut_);
      findExceptions(record.transparentIndex);
    } else {
      std::array<RgbaColour, 256> colours;
      frameColours(record, file_.palette(record, table_), colours);
      for (std::size_t i = 0; i < 256; ++i)
        lut_[i] = packRgba(colours[i]);
    }
  }

  // The indices the table does not map to themselves (the transparent one aside): none, or a
  // few and a tail, as a global table whose repeated entries were given to other colours has.
  void findExceptions(int transparent) {
    const auto mapped = [&](std::size_t i) { return lut_[i] == i || int(i) == transparent; };
    // The transparent index may sit in the tail too: its pixels are left alone either way.
    tailStart_ = 256;
    while (tailStart_ > 0 && (!mapped(tailStart_ - 1) || int(tailStart_ - 1) == transparent))
      --tailStart_;
    exceptionCount_ = 0;
    nearIdentity_ = true;
    for (std::size_t i = 0; i < tailStart_ && nearIdentity_; ++i) {
      if (mapped(i))
        continue;
      nearIdentity_ = exceptionCount_ < exceptions_.size();
      if (nearIdentity_)
        exceptions_[exceptionCount_++] = std::uint8_t(i);
    }
    identity_ = nearIdentity_ && exceptionCount_ == 0 && tailStart_ == 256 && transparent < 0;
  }

  void dispose(std::size_t frame) {
    const GifFrameRecord record = file_.frame(frame);
    if (record.disposal != 2 && record.disposal != 3)
      return;
    const CanvasClip clip = clipToCanvas(record, width_, height_);
    if (clip.empty())
      return;
    const Pixel* from = saved_.data();
    for (std::uint32_t y = clip.y0; y < clip.y1; ++y) {
      Pixel* row = canvas_.data() + std::size_t(y) * width_ + clip.x0;
      if (record.disposal == 2) {
        // Browsers clear to transparent, not to the background colour.
        std::fill(row, row + clip.width(), clear_);
      } else if (saved_.size() >= clip.width() * (clip.y1 - clip.y0)) {
        std::copy(from, from + clip.width(), row);
        from += clip.width();
      }
    }
    cache_.markDirty(clip.y0, clip.y1);
  }

  void row(std::uint32_t y, const std::uint8_t* indices, std::uint32_t count) override {
    const std::uint32_t n = std::min(count, paintWidth_);
    Pixel* out = canvas_.data() + std::size_t(paintTop_ + y) * width_ + paintLeft_;
    const std::array<Pixel, 256>& lut = lut_;
    if (identity_) {
      std::memcpy(out, indices, n);  // palette indices straight from the global table
      painted_ += n;
      return;
    }
    if (transparent_ < 0 && !nearIdentity_) {
      for (std::uint32_t i = 0; i < n; ++i)
        out[i] = lut[indices[i]];
      painted_ += n;
      return;
    }
    std::uint32_t kept = 0;
    std::uint32_t i = 0;
#if defined(__SSE2__)
    if constexpr (sizeof(Pixel) == 1) {
      if (nearIdentity_) {
        // Indices of a table that maps (nearly) all to themselves, with a transparent one (the
        // usual optimised GIF): 16 at a time, a block that holds an exception a pixel at a time.
        const __m128i skipped = _mm_set1_epi8(char(transparent_));
        const __m128i skippable = _mm_set1_epi8(transparent_ < 0 ? 0 : -1);
        const bool tail = tailStart_ < 256;
        const __m128i tailFrom = _mm_set1_epi8(char(tail ? tailStart_ : 0));
        while (i + 16 <= n) {
          // Kept pixels counted per byte lane (0xFF is -1), summed before a lane can overflow.
          __m128i lanes = _mm_setzero_si128();
          for (int block = 0; block < 255 && i + 16 <= n; ++block, i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(indices + i));
            const __m128i keep = _mm_and_si128(_mm_cmpeq_epi8(v, skipped), skippable);
            __m128i odd = tail ? _mm_cmpeq_epi8(_mm_max_epu8(v, tailFrom), v) : _mm_setzero_si128();
            for (std::size_t e = 0; e < exceptionCount_; ++e)
              odd = _mm_or_si128(odd, _mm_cmpeq_epi8(v, _mm_set1_epi8(char(exceptions_[e]))));
            if (_mm_movemask_epi8(_mm_andnot_si128(keep, odd)) != 0) {
              kept += paintScalar(indices + i, out + i, 16);
              continue;
            }
            const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                             _mm_or_si128(_mm_and_si128(keep, old), _mm_andnot_si128(keep, v)));
            lanes = _mm_sub_epi8(lanes, keep);
          }
          const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
          kept +=
              std::uint32_t(_mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
        }
      }
    }
#endif
    kept += paintScalar(indices + i, out + i, n - i);
    painted_ += n - kept;
  }

  // Paints `count` pixels through the table, leaving the transparent ones; returns how many
  // were left. Without branches: in dithered frames the transparent index comes and goes
  // unpredictably, and a mispredicted jump per pixel cost more than decoding the pixel.
  std::uint32_t paintScalar(const std::uint8_t* indices, Pixel* out, std::uint32_t count) const {
    using Raw = std::conditional_t<sizeof(Pixel) == 1, std::uint8_t, std::uint32_t>;
    const std::array<Pixel, 256>& lut = lut_;
    const int skip = transparent_;
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint8_t v = indices[i];
      const Raw keep = Raw(0u - Raw(int(v) == skip));
      out[i] = Pixel(Raw((Raw(out[i]) & keep) | (Raw(lut[v]) & Raw(~keep))));
      kept += int(v) == skip;
    }
    return kept;
  }

  const GifFile& file_;
  const ColourTables& tables_;
  std::uint32_t width_;
  std::uint32_t height_;
  Pixel clear_;
  FrameDecoder& decoder_;
  SnapshotCache<Pixel>& cache_;
  std::vector<Pixel> canvas_;
  std::vector<Pixel> saved_;

  // The frame being painted.
  PaletteBytes table_;  // its local colour table, read from the file
  std::array<Pixel, 256> lut_{};
  int transparent_ = -1;
  bool identity_ = false;      // every index to itself, none transparent: a copy
  bool nearIdentity_ = false;  // every index to itself but the exceptions and the tail
  std::array<std::uint8_t, 4> exceptions_{};
  std::size_t exceptionCount_ = 0;
  std::size_t tailStart_ = 256;  // indices from here on are not mapped to themselves
  std::uint32_t paintLeft_ = 0;
  std::uint32_t paintTop_ = 0;
  std::uint32_t paintWidth_ = 0;
  std::uint64_t painted_ = 0;
};

}  // namespace tindrel
