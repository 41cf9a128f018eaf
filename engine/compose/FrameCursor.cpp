#include "engine/compose/FrameCursor.h"

#include "engine/compose/Composition.h"

namespace tindrel {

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
