/*
 * Tells an image's format from its leading bytes and gives each format a printable name.
 */
#include "engine/anim/AnimFormat.h"

#include <cstring>

namespace tindrel {

AnimFormat sniffFormat(const std::uint8_t* bytes, std::size_t size) {
  const auto starts = [&](std::size_t at, const char* text) {
    const std::size_t n = std::strlen(text);
    // The size test comes first, so input shorter than a signature is not read past its end.
    return size >= at + n && std::memcmp(bytes + at, text, n) == 0;
  };
  if (starts(0, "GIF87a") || starts(0, "GIF89a"))
    return AnimFormat::Gif;
  if (starts(0, "\x89PNG\r\n\x1a\n"))
    return AnimFormat::Png;
  // Bytes 4 to 7 hold the RIFF size, which varies by file, so they are skipped.
  if (starts(0, "RIFF") && starts(8, "WEBP"))
    return AnimFormat::WebP;
  return AnimFormat::Unknown;
}

const char* formatName(AnimFormat format) {
  switch (format) {
    case AnimFormat::Gif:
      return "GIF";
    case AnimFormat::Png:
      return "PNG";
    case AnimFormat::WebP:
      return "WebP";
    case AnimFormat::Unknown:
      break;
  }
  return "unknown";
}

}  // namespace tindrel
