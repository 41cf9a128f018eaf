/*
 * Composes frames of one GIF lazily, on a canvas whose pixel type depends on the file's palette.
 * select() only records the index and drops the ready flags; the first request for pixels runs
 * compose(), and the exported pictures then stay valid until the frame or the composition changes.
 * A composition can be replaced midway by one with another pixel type, so its decode count and
 * decode-ahead setting are carried over by hand.
 */
#include "engine/compose/FrameCursor.h"

#include <cstring>

#include "engine/compose/Composition.h"

namespace tindrel {

namespace {

// Without one palette for the file: (table, index) pairs, which still give palette images for
// frames of at most 256 colours; RGBA only when the tables are too many to number.
std::unique_ptr<Composition> composeWithoutPalette(const std::shared_ptr<const GifFile>& file,
                                                   std::size_t cacheBytes,
                                                   bool rgbaOnly) {
  if (rgbaOnly || ColourTables::tooMany(*file))
    return std::make_unique<CompositionEngine<std::uint32_t>>(file, 0u, cacheBytes);
  return std::make_unique<CompositionEngine<TablePixel>>(file, kUnpaintedTablePixel, cacheBytes);
}

}  // namespace

FrameCursor::FrameCursor(std::shared_ptr<const GifFile> file, std::size_t cacheBytes)
    : file_(std::move(file)), cacheBytes_(cacheBytes) {
  const CanvasPalette& palette = file_->canvasPalette();
  if (palette.indexed()) {
    // A negative slot means the palette has no transparent entry; index 0 then stands for
    // unpainted pixels.
    const int slot = palette.transparentSlot();
    composition_ = std::make_unique<CompositionEngine<std::uint8_t>>(
        file_, std::uint8_t(slot < 0 ? 0 : slot), cacheBytes_);
  } else {
    composition_ = composeWithoutPalette(file_, cacheBytes_, false);
  }
}

void FrameCursor::preferRgba() {
  if (rgbaOnly_)
    return;
  rgbaOnly_ = true;
  if (file_->canvasPalette().indexed())
    return;  // one palette: indices are the cheapest canvas either way
  // Read before the next line destroys the old composition, or framesDecoded() would drop back.
  earlierDecodes_ += composition_->decodeCount();
  composition_ = composeWithoutPalette(file_, cacheBytes_, true);
  composition_->allowDecodeAhead(aheadAllowed_);
  // The new composition has not been moved to any frame yet, so selected_ must be composed again.
  composed_ = rgbaReady_ = indexedReady_ = false;
}

FrameCursor::~FrameCursor() = default;

void FrameCursor::select(std::size_t index) {
  if (index >= file_->frameCount() || (index == selected_ && composed_))
    return;
  selected_ = index;
  composed_ = rgbaReady_ = indexedReady_ = false;
}

std::size_t FrameCursor::firstFrameComposedFor(std::size_t index) {
  if (index >= file_->frameCount())
    return index;
  return composition_->firstFrameComposedFor(index);
}

void FrameCursor::compose() {
  if (composed_)
    return;
  composition_->moveTo(selected_);
  // Asked only after the move. The replacement starts without a canvas, so it needs the setting
  // and the same move again; with rgbaOnly_ false it may still use (table, index) pairs.
  if (composition_->needsRgba()) {
    earlierDecodes_ += composition_->decodeCount();
    composition_ = composeWithoutPalette(file_, cacheBytes_, rgbaOnly_);
    composition_->allowDecodeAhead(aheadAllowed_);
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

void FrameCursor::writeRgba(std::uint8_t* out) {
  // select() and preferRgba() clear this flag, so a set one means rgba_ already shows the selected
  // frame.
  if (rgbaReady_) {
    std::memcpy(out, rgba_.pixels.data(), rgba_.pixels.size());
    return;
  }
  compose();
  composition_->writeRgba(out);
}

const IndexedImage* FrameCursor::indexed() {
  compose();
  if (!indexedReady_)
    hasIndexed_ = composition_->exportIndexed(indexed_);
  // Set after a failed export too: hasIndexed_ remembers the answer, and later calls return
  // nullptr without trying again.
  indexedReady_ = true;
  return hasIndexed_ ? &indexed_ : nullptr;
}

void FrameCursor::allowDecodeAhead(bool allowed) {
  aheadAllowed_ = allowed;
  composition_->allowDecodeAhead(allowed);
}

std::size_t FrameCursor::framesDecoded() const {
  return earlierDecodes_ + composition_->decodeCount();
}

}  // namespace tindrel
