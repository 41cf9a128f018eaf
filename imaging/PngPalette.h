#pragma once

#include <optional>

#include "imaging/IndexedImage.h"
#include "imaging/RgbaImage.h"

namespace tindrel {

// The picture as palette indices when it has at most 256 distinct RGBA values, else nothing.
// Entries that are not fully opaque come first, so a PNG's tRNS chunk can stop early.
std::optional<IndexedImage> indexColours(const RgbaImage& image);

}  // namespace tindrel
