#pragma once

#include <cstddef>
#include <cstdint>

namespace tindrel {

enum class AnimFormat { Unknown, Gif, Png, WebP, Avif };

// The format the first bytes say (never the file name): GIF87a/GIF89a, the PNG signature,
// RIFF....WEBP, or an ISO file type box naming the brand avif or avis (major or compatible
// brand, within its first kSniffBytes). kSniffBytes are enough to tell.
AnimFormat sniffFormat(const std::uint8_t* bytes, std::size_t size);
constexpr std::size_t kSniffBytes = 64;

// "GIF", "PNG", "WebP", "AVIF"; "unknown".
const char* formatName(AnimFormat format);
// "gif", "png", "webp", "avif", as frames.json and the Python module spell them; "" for Unknown.
const char* formatKey(AnimFormat format);

}  // namespace tindrel
