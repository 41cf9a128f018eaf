#pragma once

#include <optional>
#include <string>

namespace tindrel {

// What the chunks before a PNG's or WebP's first image data say, read without the rest of the
// file: true when no reading of the file can give an animation (a PNG with no acTL before its
// IDAT that the reader would take, or one announcing a single frame; a WebP without VP8X's
// animation flag), false for a WebP with that flag (the reader's `animated()` is that flag),
// nothing when only the whole file can tell (a PNG announcing frames, which damage may take
// away) or the start is not what the readers take.
std::optional<bool> stillByHeader(const std::string& path);

}  // namespace tindrel
