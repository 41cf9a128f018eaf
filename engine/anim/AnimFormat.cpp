/*
 * Recognises an image format from its leading bytes and gives each format its two spellings.
 * sniffFormat() compares fixed signatures in turn and scans brands only when a file type box is
 * found, while both name functions read the one switch in namesOf().
 */
#include "engine/anim/AnimFormat.h"

#include <algorithm>
#include <cstring>

namespace tindrel {
namespace {

// The ftyp box (at the start) names avif or avis as its major brand or, after the minor
// version, as one of its compatible brands.
bool isAvifBrand(const std::uint8_t* bytes, std::size_t size) {
  // The box length is big-endian. Reading four bytes is in range because the caller has already
  // matched "ftyp" at offsets 4 to 7.
  const std::size_t box = std::size_t(bytes[0]) << 24 | std::size_t(bytes[1]) << 16 |
                          std::size_t(bytes[2]) << 8 | bytes[3];
  const std::size_t end = std::min(box, size);
  // Steps from 8 to 16 to pass over the minor version, then by 4: a 28-byte box is checked at 8,
  // 16, 20 and 24.
  for (std::size_t at = 8; at + 4 <= end; at += at == 8 ? 8 : 4) {
    if (std::memcmp(bytes + at, "avif", 4) == 0 || std::memcmp(bytes + at, "avis", 4) == 0)
      return true;
  }
  return false;
}

}  // namespace

AnimFormat sniffFormat(const std::uint8_t* bytes, std::size_t size) {
  const auto starts = [&](std::size_t at, const char* text) {
    // strlen is enough because none of the signatures contains a zero byte.
    const std::size_t n = std::strlen(text);
    return size >= at + n && std::memcmp(bytes + at, text, n) == 0;
  };
  if (starts(0, "GIF87a") || starts(0, "GIF89a"))
    return AnimFormat::Gif;
  if (starts(0, "\x89PNG\r\n\x1a\n"))
    return AnimFormat::Png;
  if (starts(0, "RIFF") && starts(8, "WEBP"))
    return AnimFormat::WebP;
  if (starts(4, "ftyp") && isAvifBrand(bytes, size))
    return AnimFormat::Avif;
  return AnimFormat::Unknown;
}

namespace {

struct FormatNames {
  const char* shown;
  const char* key;
};

FormatNames namesOf(AnimFormat format) {
  switch (format) {
    case AnimFormat::Gif:
      return {"GIF", "gif"};
    case AnimFormat::Png:
      return {"PNG", "png"};
    case AnimFormat::WebP:
      return {"WebP", "webp"};
    case AnimFormat::Avif:
      return {"AVIF", "avif"};
    case AnimFormat::Unknown:
      break;
  }
  return {"unknown", ""};
}

}  // namespace

const char* formatName(AnimFormat format) {
  return namesOf(format).shown;
}

const char* formatKey(AnimFormat format) {
  return namesOf(format).key;
}

}  // namespace tindrel
