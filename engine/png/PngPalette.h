#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "tindrel/IndexedImage.h"
#include "tindrel/RgbaColour.h"
#include "tindrel/RgbaImage.h"

namespace tindrel {

// The picture as palette indices when it has at most 256 distinct RGBA values, else nothing.
// Palette entries come in first-seen order.
std::optional<IndexedImage> indexColours(const RgbaImage& image);

// The palette a PNG of these indices needs: only the entries used, those not fully opaque first
// (so the tRNS chunk can stop early), otherwise in their old order.
struct PngPalettePlan {
  std::vector<RgbaColour> palette;
  std::array<std::uint8_t, 256> newIndex{};  // old index -> index into `palette`
  bool keepsIndices = true;                  // newIndex is the identity on every index used
};

// Nothing when an index lies beyond the palette or the picture has no pixels.
std::optional<PngPalettePlan> planPngPalette(const IndexedImage& image);

}  // namespace tindrel
