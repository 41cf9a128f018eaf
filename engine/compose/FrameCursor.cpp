#include "engine/compose/FrameCursor.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "engine/compose/CanvasClip.h"
#include "engine/compose/CanvasPalette.h"
#include "engine/compose/SnapshotCache.h"
#include "engine/gif/FrameDecoder.h"

namespace tindrel {

// The composition state, as palette indices or as RGBA.
class Composition {
 public:
  virtual ~Composition() = default;
  virtual void moveTo(std::size_t frame) = 0;
  // The first frame moveTo(frame) would paint (frame itself when it is ready).
  virtual std::size_t firstPaintedFor(std::size_t frame) = 0;
  // Composing as indices without a transparent entry turned out wrong (frame 0 left a pixel
  // unpainted): the file has to be composed as RGBA.
  virtual bool needsRgba() const = 0;
  virtual void exportRgba(RgbaImage& out) const = 0;
  virtual bool exportIndexed(IndexedImage& out) const = 0;
  virtual std::size_t decodeCount() const = 0;
};

namespace {

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

std::uint32_t packRgba(const RgbaColour& c) {
  std::uint32_t v;
  std::memcpy(&v, c.data(), 4);  // memory order R, G, B, A whatever the byte order
  return v;
}

void frameLut(const GifFile& file,
              const GifFrameRecord& frame,
              std::array<std::uint8_t, 256>& lut) {
  file.canvasPalette().mapFrame(frame, file.bytes().data(), lut);
}

void frameLut(const GifFile& file,
              const GifFrameRecord& frame,
              std::array<std::uint32_t, 256>& lut) {
  std::array<RgbaColour, 256> colours;
  frameColours(frame, file.bytes().data(), colours);
  for (std::size_t i = 0; i < 256; ++i)
    lut[i] = packRgba(colours[i]);
}

enum class KeyFrame : std::uint8_t { Unknown, Yes, No };

template <class Pixel>
class CompositionEngine final : public Composition, private RowSink {
 public:
  CompositionEngine(std::shared_ptr<const GifFile> file, Pixel clear, std::size_t cacheBytes)
      : file_(std::move(file)),
        frames_(file_->frames()),
        width_(file_->width()),
        height_(file_->height()),
        clear_(clear),
        decoder_(*file_),
        cache_(width_, height_, frames_.size(), cacheBytes),
        keyFrames_(frames_.size(), KeyFrame::Unknown) {}

  void moveTo(std::size_t target) override {
    for (;;) {
      if (target == at_ || failed_)
        return;
      if (cache_.contains(target)) {
        cache_.restore(target, canvas_, saved_);
        at_ = target;
        return;
      }
      const Plan plan = planMove(target);
      if (plan.from == Plan::Kept) {
        cache_.restore(plan.first - 1, canvas_, saved_);
        at_ = plan.first - 1;
      } else if (plan.from == Plan::Clear) {
        canvas_.assign(std::size_t(width_) * height_, clear_);
        saved_.clear();
        cache_.markAllDirty();
        at_ = kNone;
      }
      // Frame 0 starts from the clear canvas anyway; a later start is a guess until painted.
      const bool guessedKey = plan.from == Plan::Clear && plan.first != 0 &&
                              keyFrames_[plan.first] == KeyFrame::Unknown;
      bool guessWrong = false;
      for (std::size_t f = plan.first; f <= target && !guessWrong; ++f) {
        step(f);
        if (failed_)
          return;
        // Its data looked whole but did not paint everything: start again without the guess.
        guessWrong = guessedKey && f == plan.first && keyFrames_[f] != KeyFrame::Yes;
        if (guessWrong)
          at_ = kNone;
        else
          cache_.store(f, canvas_, saved_);
      }
      if (!guessWrong)
        return;
    }
  }

  std::size_t firstPaintedFor(std::size_t target) override {
    if (target == at_ || failed_ || cache_.contains(target))
      return target;
    return planMove(target).first;
  }

  bool needsRgba() const override { return failed_; }
  std::size_t decodeCount() const override { return decoder_.decodeCount(); }

  void exportRgba(RgbaImage& out) const override {
    out.width = width_;
    out.height = height_;
    out.pixels.resize(canvas_.size() * 4);
    if constexpr (sizeof(Pixel) == 4) {
      std::memcpy(out.pixels.data(), canvas_.data(), out.pixels.size());
    } else {
      const std::vector<RgbaColour>& colours = file_->canvasPalette().colours();
      std::array<std::uint32_t, 256> lut{};
      for (std::size_t i = 0; i < colours.size(); ++i)
        lut[i] = packRgba(colours[i]);
      std::uint8_t* o = out.pixels.data();
      for (const Pixel p : canvas_) {
        std::memcpy(o, &lut[p], 4);
        o += 4;
      }
    }
  }

  bool exportIndexed(IndexedImage& out) const override {
    if constexpr (sizeof(Pixel) == 4) {
      (void)out;
      return false;
    } else {
      out.width = width_;
      out.height = height_;
      out.indices = canvas_;
      out.palette = file_->canvasPalette().colours();
      return true;
    }
  }

 private:
  struct Plan {
    enum From { Clear, Kept, Current } from;
    std::size_t first;  // first frame painted
  };

  // Paint from whichever needs the fewest frames: the canvas as it is, a kept canvas, the
  // latest frame that paints everything, or the start.
  Plan planMove(std::size_t target) {
    Plan plan{Plan::Clear, 0};
    std::size_t best = target + 1;
    if (const auto kept = cache_.latestAtOrBefore(target); kept && target - *kept < best) {
      plan = {Plan::Kept, *kept + 1};
      best = target - *kept;
    }
    if (at_ != kNone && at_ < target && target - at_ <= best) {
      plan = {Plan::Current, at_ + 1};
      best = target - at_;
    }
    for (std::size_t k = target; target - k + 1 < best; --k) {
      // Not one that restores: the frame after it would need the canvas before it.
      if (paintsEverything(k) && frames_[k].disposal != 3) {
        plan = {Plan::Clear, k};
        break;
      }
      if (k == 0)
        break;
    }
    return plan;
  }

  // Known from painting it, or, before that, told by the file: an opaque frame over the whole
  // canvas whose data yields every pixel. Full-frame video is all such frames, so a walk from
  // the last frame back needs no history.
  bool paintsEverything(std::size_t frame) {
    if (keyFrames_[frame] != KeyFrame::Unknown)
      return keyFrames_[frame] == KeyFrame::Yes;
    const GifFrameRecord& record = frames_[frame];
    const CanvasClip clip = clipToCanvas(record, width_, height_);
    return record.transparentIndex < 0 && clip.x0 == 0 && clip.y0 == 0 && clip.x1 == width_ &&
           clip.y1 == height_ && decoder_.yieldsAllPixels(frame, height_);
  }

  // Disposes of the frame shown, then paints `frame` over what is left.
  void step(std::size_t frame) {
    if (at_ != kNone)
      dispose(at_);
    const GifFrameRecord& record = frames_[frame];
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
      frameLut(*file_, record, lut_);
      identity_ = false;
      if constexpr (sizeof(Pixel) == 1) {
        identity_ = true;
        for (std::size_t i = 0; i < lut_.size(); ++i)
          identity_ = identity_ && lut_[i] == i;
      }
      transparent_ = record.transparentIndex;
      paintLeft_ = clip.x0;
      paintTop_ = clip.y0;
      paintWidth_ = std::uint32_t(clip.width());
      decoder_.decode(frame, clip.rows(), *this);
      cache_.markDirty(clip.y0, clip.y1);
    }
    const bool paintedAll = painted_ == std::uint64_t(width_) * height_;
    keyFrames_[frame] = paintedAll ? KeyFrame::Yes : KeyFrame::No;
    // Without a transparent entry every pixel must be painted by the first frame.
    if (frame == 0 && !paintedAll && file_->canvasPalette().transparentSlot() < 0 &&
        sizeof(Pixel) == 1) {
      failed_ = true;
    }
    at_ = frame;
  }

  void dispose(std::size_t frame) {
    const GifFrameRecord& record = frames_[frame];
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
    if (transparent_ < 0 && identity_) {
      std::memcpy(out, indices, n);  // palette indices straight from the global table
      painted_ += n;
      return;
    }
    if (transparent_ < 0) {
      for (std::uint32_t i = 0; i < n; ++i)
        out[i] = lut[indices[i]];
      painted_ += n;
      return;
    }
    const std::uint8_t skip = std::uint8_t(transparent_);
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
      const std::uint8_t v = indices[i];
      if (v != skip)
        out[i] = lut[v];
      kept += v == skip;
    }
    painted_ += n - kept;
  }

  std::shared_ptr<const GifFile> file_;
  const std::vector<GifFrameRecord>& frames_;
  std::uint32_t width_;
  std::uint32_t height_;
  Pixel clear_;
  FrameDecoder decoder_;
  SnapshotCache<Pixel> cache_;
  std::vector<KeyFrame> keyFrames_;

  std::vector<Pixel> canvas_;
  std::vector<Pixel> saved_;  // the shown frame's area before it was painted, for disposal 3
  std::size_t at_ = kNone;    // frame the canvas shows
  bool failed_ = false;

  // The frame being painted.
  std::array<Pixel, 256> lut_{};
  int transparent_ = -1;
  bool identity_ = false;  // the table maps every index to itself
  std::uint32_t paintLeft_ = 0;
  std::uint32_t paintTop_ = 0;
  std::uint32_t paintWidth_ = 0;
  std::uint64_t painted_ = 0;
};

}  // namespace

FrameCursor::FrameCursor(std::shared_ptr<const GifFile> file, std::size_t cacheBytes)
    : file_(std::move(file)), cacheBytes_(cacheBytes) {
  const CanvasPalette& palette = file_->canvasPalette();
  if (palette.indexed()) {
    const int slot = palette.transparentSlot();
    composition_ = std::make_unique<CompositionEngine<std::uint8_t>>(
        file_, std::uint8_t(slot < 0 ? 0 : slot), cacheBytes_);
  } else {
    composition_ = std::make_unique<CompositionEngine<std::uint32_t>>(file_, 0u, cacheBytes_);
  }
}

FrameCursor::~FrameCursor() = default;

void FrameCursor::select(std::size_t index) {
  if (index >= file_->frames().size() || (index == selected_ && composed_))
    return;
  selected_ = index;
  composed_ = rgbaReady_ = indexedReady_ = false;
}

std::size_t FrameCursor::firstPaintedFor(std::size_t index) {
  if (index >= file_->frames().size())
    return index;
  return composition_->firstPaintedFor(index);
}

void FrameCursor::compose() {
  if (composed_)
    return;
  composition_->moveTo(selected_);
  if (composition_->needsRgba()) {
    earlierDecodes_ += composition_->decodeCount();
    composition_ = std::make_unique<CompositionEngine<std::uint32_t>>(file_, 0u, cacheBytes_);
    composition_->moveTo(selected_);
  }
  composed_ = true;
}

const RgbaImage& FrameCursor::rgba() {
  compose();
  if (!rgbaReady_)
    composition_->exportRgba(rgba_);
  rgbaReady_ = true;
  return rgba_;
}

const IndexedImage* FrameCursor::indexed() {
  compose();
  if (!indexedReady_)
    hasIndexed_ = composition_->exportIndexed(indexed_);
  indexedReady_ = true;
  return hasIndexed_ ? &indexed_ : nullptr;
}

std::size_t FrameCursor::framesDecoded() const {
  return earlierDecodes_ + composition_->decodeCount();
}

}  // namespace tindrel
