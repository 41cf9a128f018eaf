#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/compose/CanvasPainter.h"
#include "engine/compose/MovePlanner.h"
#include "engine/compose/PaletteExpand.h"
#include "engine/compose/SnapshotCache.h"
#include "engine/compose/TablePixels.h"
#include "engine/gif/FrameDecoder.h"
#include "engine/gif/GifFile.h"
#include "tindrel/IndexedImage.h"
#include "tindrel/RgbaImage.h"

namespace tindrel {

// The composition state of one cursor, as palette indices or as RGBA.
class Composition {
 public:
  virtual ~Composition() = default;
  virtual void moveTo(std::size_t frame) = 0;
  // The first frame moveTo(frame) would paint (frame itself when it is ready).
  virtual std::size_t firstFrameComposedFor(std::size_t frame) = 0;
  // Composing as indices without a transparent entry turned out wrong (frame 0 left a pixel
  // unpainted): the file has to be composed as RGBA.
  virtual bool needsRgba() const = 0;
  virtual void exportRgba(RgbaImage& out) const = 0;
  // The canvas as RGBA into `out` (width * height * 4 bytes).
  virtual void writeRgba(std::uint8_t* out) const = 0;
  virtual bool exportIndexed(IndexedImage& out) const = 0;
  virtual std::size_t decodeCount() const = 0;
  virtual void allowDecodeAhead(bool allowed) = 0;
};

// Moves the canvas to any frame: from a kept canvas, the canvas as it is, or the clear canvas,
// as the planner says; keeps the canvases it passes.
template <class Pixel>
class CompositionEngine final : public Composition {
 public:
  CompositionEngine(std::shared_ptr<const GifFile> file, Pixel clear, std::size_t cacheBytes)
      : file_(std::move(file)),
        decoder_(*file_),
        cache_(file_->width(), file_->height(), file_->frameCount(), cacheBytes),
        planner_(*file_, decoder_),
        tables_(*file_),
        painter_(*file_, tables_, decoder_, cache_, clear) {}

  void moveTo(std::size_t target) override {
    for (;;) {
      if (target == at_ || failed_)
        return;
      if (cache_.contains(target)) {
        cache_.restore(target, painter_.canvas(), painter_.saved());
        at_ = target;
        return;
      }
      const MovePlan plan = planner_.plan(target, at_, cache_.latestAtOrBefore(target));
      if (plan.from == MovePlan::Kept) {
        cache_.restore(plan.first - 1, painter_.canvas(), painter_.saved());
        at_ = plan.first - 1;
      } else if (plan.from == MovePlan::Clear) {
        painter_.clear();
        at_ = kNone;
      }
      // Frame 0 starts from the clear canvas anyway; a later start is a guess until painted.
      const bool guessedKey =
          plan.from == MovePlan::Clear && plan.first != 0 && planner_.isGuess(plan.first);
      bool guessWrong = false;
      for (std::size_t f = plan.first; f <= target && !guessWrong; ++f) {
        step(f);
        if (failed_)
          return;
        // Its data looked whole but did not paint everything: start again without the guess.
        guessWrong = guessedKey && f == plan.first && !planner_.paintedAll(f);
        if (guessWrong)
          at_ = kNone;
        else
          cache_.store(f, painter_.canvas(), painter_.saved());
      }
      if (!guessWrong)
        return;
    }
  }

  std::size_t firstFrameComposedFor(std::size_t target) override {
    if (target == at_ || failed_ || cache_.contains(target))
      return target;
    return planner_.plan(target, at_, cache_.latestAtOrBefore(target)).first;
  }

  bool needsRgba() const override { return failed_; }
  std::size_t decodeCount() const override { return decoder_.decodeCount(); }
  void allowDecodeAhead(bool allowed) override { decoder_.allowDecodeAhead(allowed); }

  void exportRgba(RgbaImage& out) const override {
    out.width = file_->width();
    out.height = file_->height();
    out.pixels.resize(painter_.canvas().size() * 4);
    writeRgba(out.pixels.data());
  }

  void writeRgba(std::uint8_t* o) const override {
    const std::vector<Pixel>& canvas = painter_.canvas();
    if constexpr (std::is_same_v<Pixel, TablePixel>) {
      tables_.toRgba(canvas, o);
    } else if constexpr (sizeof(Pixel) == 4) {
      std::memcpy(o, canvas.data(), canvas.size() * 4);
    } else {
      const std::vector<RgbaColour>& colours = file_->canvasPalette().colours();
      std::uint32_t lut[256] = {};
      for (std::size_t i = 0; i < colours.size(); ++i)
        lut[i] = packRgba(colours[i]);
      expandPalette(canvas.data(), canvas.size(), lut, o);
    }
  }

  bool exportIndexed(IndexedImage& out) const override {
    if constexpr (std::is_same_v<Pixel, TablePixel>) {
      return tables_.toIndexed(painter_.canvas(), out);
    } else if constexpr (sizeof(Pixel) == 4) {
      (void)out;
      return false;
    } else {
      out.width = file_->width();
      out.height = file_->height();
      out.indices = painter_.canvas();
      out.palette = file_->canvasPalette().colours();
      return true;
    }
  }

 private:
  static constexpr std::size_t kNone = MovePlanner::kNone;

  void step(std::size_t frame) {
    const bool paintedAll = painter_.paint(frame, at_ != kNone, at_);
    planner_.learn(frame, paintedAll);
    // Without a transparent entry every pixel must be painted by the first frame.
    if (frame == 0 && !paintedAll && file_->canvasPalette().transparentSlot() < 0 &&
        sizeof(Pixel) == 1) {
      failed_ = true;
    }
    at_ = frame;
  }

  std::shared_ptr<const GifFile> file_;
  FrameDecoder decoder_;
  SnapshotCache<Pixel> cache_;
  MovePlanner planner_;
  mutable ColourTables tables_;  // keeps the colours of the tables it looked up
  CanvasPainter<Pixel> painter_;
  std::size_t at_ = kNone;  // frame the canvas shows
  bool failed_ = false;
};

}  // namespace tindrel
