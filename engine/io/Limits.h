#pragma once

#include <cstdint>

namespace tindrel {

// Canvases above this many pixels are refused with "image too large".
constexpr std::uint64_t kMaxCanvasPixels = 100'000'000;

}  // namespace tindrel
