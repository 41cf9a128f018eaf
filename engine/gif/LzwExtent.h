#pragma once

#include <cstddef>
#include <cstdint>

namespace tindrel {

// How many pixels a frame's LZW data really yields, at most `limit`: codes are followed until
// the end code, a code that is not defined yet (a bad code), or the end of the bytes. Pixels
// before that point are sound; a browser stops at the same point. Nothing is decoded.
// `firstBlock` is the offset of the first data sub-block (just after the minimum code size).
// A minimum code size outside 1..11 (giflib's range) yields no pixels, and so does a literal
// above 255 from the wider sizes.
std::uint64_t countLzwPixels(const std::uint8_t* bytes,
                             std::size_t size,
                             std::size_t firstBlock,
                             int minCodeSize,
                             std::uint64_t limit);

}  // namespace tindrel
