#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "tindrel/ImageFile.h"
#include "tindrel/IndexedImage.h"
#include "tindrel/RgbaImage.h"

namespace tindrel {

// What changed between one frame and the frame before it, both composed on the whole canvas as
// a browser shows them. A pixel changed when any of its four bytes differs, except that two
// fully transparent pixels are the same whatever colour they carry.

// Pixels of `after` that differ from `before` (same size; a size mismatch counts every pixel
// of `after`).
std::uint64_t changedPixelCount(const RgbaImage& before, const RgbaImage& after);
// The same for the pictures the indices stand for, without expanding them.
std::uint64_t changedPixelCount(const IndexedImage& before, const IndexedImage& after);

// Frame i's changed pixels against frame i-1, for every frame of `file`, composing each frame
// once in order. Frame 0 has no frame before it and counts 0, so the first frame never passes
// for a big change. `keepGoing` is asked before each frame; when it says false the walk stops
// and nullopt is given back.
std::optional<std::vector<std::uint64_t>> changedPixelCounts(
    const ImageFile& file,
    const std::function<bool()>& keepGoing = {});

// The smallest count that is a big change in `counts` (frame 0 left out): the median plus the
// largest of 4 median absolute deviations, half the median, and 1. The median and its deviation
// are not moved by a few glitch frames, as a mean and a standard deviation would be; the half
// median keeps frames that all change about as much from being singled out, and the 1 makes
// any change in an animation that otherwise stands still a big one.
std::uint64_t bigChangeThreshold(const std::vector<std::uint64_t>& counts);

// The nearest frame after `from` (`direction` > 0) or before it (< 0) whose count reaches
// `threshold`; nullopt when there is none that way.
std::optional<std::size_t> nextBigChange(const std::vector<std::uint64_t>& counts,
                                         std::size_t from,
                                         int direction,
                                         std::uint64_t threshold);

// The frame with the largest count (the first of equal ones); nullopt when no frame changed.
std::optional<std::size_t> largestChange(const std::vector<std::uint64_t>& counts);

// The difference view of `after`: pixels changed from `before` keep their full colour (laid over
// magenta where they are not opaque, so a pixel that turned transparent still shows), the others
// are dimmed to a flat grey-ish shade. An empty `before` (the first frame) dims everything.
RgbaImage differencePicture(const RgbaImage& before, const RgbaImage& after);

}  // namespace tindrel
