/*
 * Counts the pixels that differ between adjacent frames of a walk, in either direction, by keeping
 * a copy of the last frame it was given. Each next() compares with that copy first and then
 * replaces it. Palette indices are compared when both frames have them, RGBA otherwise.
 */
#include "engine/compose/FrameNeighbour.h"

#include <algorithm>

#include "tindrel/FrameChanges.h"

namespace tindrel {
namespace {

RgbaImage expanded(const IndexedImage& image) {
  RgbaImage rgba{image.width, image.height, std::vector<std::uint8_t>(image.indices.size() * 4)};
  for (std::size_t i = 0; i < image.indices.size(); ++i) {
    const std::uint8_t index = image.indices[i];
    // An index past the palette is transparent black, as changedPixelCount() reads it for indexed
    // images.
    const RgbaColour colour =
        index < image.palette.size() ? image.palette[index] : RgbaColour{0, 0, 0, 0};
    std::copy(colour.begin(), colour.end(), rgba.pixels.begin() + std::ptrdiff_t(4 * i));
  }
  return rgba;
}

}  // namespace

void FrameNeighbour::next(std::size_t index,
                          const FrameImage& image,
                          std::vector<std::optional<std::uint64_t>>* counts) {
  next(index, image, [counts](std::size_t frame, std::uint64_t count) {
    if (counts->size() <= frame)
      counts->resize(frame + 1);
    (*counts)[frame] = count;
  });
}

void FrameNeighbour::next(std::size_t index,
                          const FrameImage& image,
                          const std::function<void(std::size_t, std::uint64_t)>& set) {
  const IndexedImage* indexed = image.activeFrameIndexed();
  if (index == 0)
    set(0, 0);
  // A count belongs to the later frame: going from 5 back to 4 sets frame 5, as going from 4 to 5
  // does. After a jump nothing is compared.
  if (kept_ && (*kept_ + 1 == index || index + 1 == *kept_)) {
    std::uint64_t changed = 0;
    if (indexed && keptIndexed_) {
      changed = changedPixelCount(indexed_, *indexed);
    } else {
      // A walk turns to RGBA when a frame needs more than 256 colours: the kept frame as RGBA.
      if (keptIndexed_)
        rgba_ = expanded(indexed_);
      changed = changedPixelCount(rgba_, image.activeFrame());
    }
    set(std::max(index, *kept_), changed);
  }
  // Copied, not pointed to, because the image reuses its buffers for the next frame.
  kept_ = index;
  keptIndexed_ = indexed != nullptr;
  if (indexed) {
    indexed_.width = indexed->width;
    indexed_.height = indexed->height;
    indexed_.indices.assign(indexed->indices.begin(), indexed->indices.end());
    indexed_.palette = indexed->palette;
  } else {
    const RgbaImage& rgba = image.activeFrame();
    rgba_.width = rgba.width;
    rgba_.height = rgba.height;
    rgba_.pixels.assign(rgba.pixels.begin(), rgba.pixels.end());
  }
}

}  // namespace tindrel
