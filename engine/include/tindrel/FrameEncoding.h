#pragma once

#include <string>

#include "tindrel/Result.h"
#include "tindrel/RgbaColour.h"

namespace tindrel {

// The file format of written frames. PNG and lossless WebP keep every RGBA byte; JPEG has no
// alpha, so each pixel is first put over `background` (straight alpha, rounded to nearest).
enum class FrameFormat { Png, WebP, Jpeg };

// How hard the PNG writer compresses (--compression); the pixels are the same either way.
enum class Compression { Fast, Default, Smallest };

struct FrameEncoding {
  FrameFormat format = FrameFormat::Png;
  int quality = 90;                              // JPEG, 1..100
  RgbaColour background = {255, 255, 255, 255};  // formats without alpha
  // Not compared: it changes the bytes of the files, not their pixels, so a split made at one
  // compression is done for another (--skip-done).
  Compression compression = Compression::Default;

  bool hasAlpha() const { return format != FrameFormat::Jpeg; }
  bool operator==(const FrameEncoding& other) const {
    return format == other.format && quality == other.quality && background == other.background;
  }
};

// "png", "webp", "jpeg" (or "jpg").
Result parseFrameFormat(const std::string& text, FrameFormat* out);
// "fast", "default" or "smallest".
Result parseCompression(const std::string& text, Compression* out);
// A whole number from 1 to 100.
Result parseQuality(const std::string& text, int* out);
// "#rrggbb", "white" or "black".
Result parseBackground(const std::string& text, RgbaColour* out);

// "png", "webp", "jpeg": frames.json's name of the format.
const char* formatName(FrameFormat format);
// ".png", ".webp", ".jpg": the extension the format gives a frame's file.
const char* extensionOf(FrameFormat format);
// "#rrggbb".
std::string colourText(const RgbaColour& colour);

}  // namespace tindrel
