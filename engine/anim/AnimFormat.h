#pragma once

#include <cstddef>
#include <cstdint>

namespace tindrel {

enum class AnimFormat { Unknown, Gif, Png, WebP };

// The format the first bytes say (never the file name): GIF87a/GIF89a, the PNG signature, or
// RIFF....WEBP. 12 bytes are enough to tell.
AnimFormat sniffFormat(const std::uint8_t* bytes, std::size_t size);
constexpr std::size_t kSniffBytes = 12;

// "GIF", "PNG", "WebP"; "unknown".
const char* formatName(AnimFormat format);

}  // namespace tindrel
