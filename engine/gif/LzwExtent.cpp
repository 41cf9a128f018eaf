#include "engine/gif/LzwExtent.h"

#include <array>

#include "engine/gif/GifBlocks.h"
#include "engine/gif/LzwCodeWidth.h"

namespace tindrel {

std::uint64_t countLzwPixels(const std::uint8_t* bytes,
                             std::size_t size,
                             std::size_t firstBlock,
                             int minCodeSize,
                             std::uint64_t limit) {
  if (minCodeSize < 1 || minCodeSize > 11 || limit == 0)
    return 0;
  constexpr unsigned kTableSize = 4096;
  const unsigned clear = 1u << minCodeSize;
  const unsigned end = clear + 1;
  // Length of each code's string: all this pass needs to count pixels.
  std::array<std::uint16_t, kTableSize> length;
  for (unsigned i = 0; i < clear; ++i)
    length[i] = 1;

  SubBlockWalker blocks(bytes, size, firstBlock);
  const std::uint8_t* data = nullptr;
  std::size_t available = 0;
  std::uint64_t bits = 0;
  int bitCount = 0;
  LzwCodeWidth width(minCodeSize);  // giflib's rule exactly: it decodes the big frames
  unsigned next = end + 1;          // next table entry
  int prev = -1;
  std::uint64_t pixels = 0;

  while (pixels < limit) {
    if (bitCount < width.bits() && available >= 4) {
      // Four bytes at a time: enough for two or more codes.
      bits |= std::uint64_t(std::uint32_t(data[0]) | std::uint32_t(data[1]) << 8 |
                            std::uint32_t(data[2]) << 16 | std::uint32_t(data[3]) << 24)
              << bitCount;
      data += 4;
      available -= 4;
      bitCount += 32;
    }
    while (bitCount < width.bits()) {
      if (available == 0 && !blocks.next(data, available))
        return pixels;
      bits |= std::uint64_t(*data++) << bitCount;
      --available;
      bitCount += 8;
    }
    const unsigned code = unsigned(bits) & width.mask();
    bits >>= width.bits();
    bitCount -= width.bits();
    width.step();

    if (code == clear) {
      width.reset();
      next = end + 1;
      prev = -1;
      continue;
    }
    if (code == end)
      break;
    if (code < clear && code > 255)
      break;  // a literal no palette index can hold
    if (prev < 0) {
      if (code > clear)
        break;  // a table code with no table yet
      pixels += 1;
      prev = int(code);
      continue;
    }
    if (code > next)
      break;  // not defined yet
    if (next < kTableSize) {
      length[next] = std::uint16_t(length[unsigned(prev)] + 1);
      ++next;
    }
    pixels += length[code];
    prev = int(code);
  }
  return pixels < limit ? pixels : limit;
}

}  // namespace tindrel
