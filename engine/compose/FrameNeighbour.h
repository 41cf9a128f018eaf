#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "tindrel/FrameImage.h"
#include "tindrel/IndexedImage.h"
#include "tindrel/RgbaImage.h"

namespace tindrel {

// The frame a walk composed last, kept so that the next one, when it is the frame before or
// after it, tells how many pixels changed between the two (frames.json's changedPixels).
class FrameNeighbour {
 public:
  // Frame `index`, active in `image` now: sets (*counts)[frame] for frame 0 (always 0) and for
  // the later of `index` and the frame kept when they are neighbours; then keeps `index`.
  // `counts` grows to hold what is set.
  void next(std::size_t index,
            const FrameImage& image,
            std::vector<std::optional<std::uint64_t>>* counts);
  // The same, each count handed to `set(frame, count)`.
  void next(std::size_t index,
            const FrameImage& image,
            const std::function<void(std::size_t, std::uint64_t)>& set);

 private:
  std::optional<std::size_t> kept_;
  bool keptIndexed_ = false;
  IndexedImage indexed_;
  RgbaImage rgba_;
};

}  // namespace tindrel
