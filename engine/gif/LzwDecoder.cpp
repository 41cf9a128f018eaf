#include "engine/gif/LzwDecoder.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/gif/GifBlocks.h"
#include "engine/gif/LzwCodeWidth.h"

namespace tindrel {
namespace {

// The data sub-blocks joined, with 8 zero bytes after them so that reads may run over the end.
void joinBlocks(const std::uint8_t* bytes,
                std::size_t size,
                std::size_t firstBlock,
                std::vector<std::uint8_t>& joined) {
  joined.clear();
  SubBlockWalker blocks(bytes, size, firstBlock);
  const std::uint8_t* data = nullptr;
  std::size_t length = 0;
  while (blocks.next(data, length))
    joined.insert(joined.end(), data, data + length);
  joined.insert(joined.end(), 8, 0);
}

constexpr std::size_t kSlack = 8;
constexpr unsigned kPrefix = 256;

}  // namespace

std::uint64_t decodeSoundLzw(const std::uint8_t* bytes,
                             std::size_t size,
                             std::size_t firstBlock,
                             int minCodeSize,
                             std::uint64_t limit,
                             std::vector<std::uint8_t>& scratch,
                             std::vector<std::uint8_t>& out) {
  if (limit == 0 || minCodeSize < 1 || minCodeSize > 11) {
    out.clear();
    return 0;
  }
  const std::uint64_t pixels = limit;
  // The output follows a prefix holding the bytes 0..255, so that a literal code is a string
  // in the buffer like any other: every code is one copy, with no branch on its kind (in
  // dithered frames literals come unpredictably). Room after the last pixel lets a short
  // string be copied as 8 bytes whole.
  out.resize(kPrefix + pixels + kSlack);
  std::uint8_t* const o = out.data();
  for (unsigned i = 0; i < kPrefix; ++i)
    o[i] = std::uint8_t(i);
  joinBlocks(bytes, size, firstBlock, scratch);
  const std::uint8_t* const data = scratch.data();
  const std::uint64_t dataBits = std::uint64_t(scratch.size() - 8) * 8;

  constexpr unsigned kTableSize = 4096;
  // Where each code's string last appeared in `o`, and its length; literals in the prefix.
  std::array<std::uint32_t, kTableSize> offset;
  std::array<std::uint16_t, kTableSize> length;
  for (unsigned i = 0; i < kPrefix; ++i) {
    offset[i] = i;
    length[i] = 1;
  }
  const unsigned clear = 1u << minCodeSize;
  const unsigned end = clear + 1;
  // Codes below `clear` past 255 stand for no colour index: the data is broken there.
  const unsigned literals = std::min(clear, kPrefix);
  LzwCodeWidth width(minCodeSize);  // as countLzwPixels() steps it
  unsigned next = end + 1;
  bool hasPrev = false;
  std::uint64_t prevAt = 0;
  unsigned prevLength = 0;
  std::uint64_t bitPos = 0;
  const std::uint64_t last = kPrefix + pixels;
  std::uint64_t at = kPrefix;

  while (at < last) {
    if (bitPos + std::uint64_t(width.bits()) > dataBits)
      break;  // the data ends inside this code
    std::uint64_t window;
    std::memcpy(&window, data + (bitPos >> 3), 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    window = __builtin_bswap64(window);  // the codes are packed least significant bit first
#endif
    const unsigned code = unsigned(window >> (bitPos & 7)) & width.mask();
    bitPos += std::uint64_t(width.bits());
    width.step();
    if (code == clear) {
      width.reset();
      next = end + 1;
      hasPrev = false;
      continue;
    }
    if (code == end || (code < clear && code >= literals))
      break;
    if (code > next || (!hasPrev && code > clear))
      break;  // not defined yet (a table code with no table yet)
    // The new entry is the previous string and the first index of this one, which follows it
    // directly in the output.
    if (hasPrev && next < kTableSize) {
      offset[next] = std::uint32_t(prevAt);
      length[next] = std::uint16_t(prevLength + 1);
      ++next;
    }
    hasPrev = true;
    const unsigned count = length[code];
    const std::uint64_t room = std::min<std::uint64_t>(count, last - at);
    const std::uint8_t* from = o + offset[code];
    std::uint8_t* to = o + at;
    if (count <= kSlack && from + kSlack <= to) {
      std::memcpy(to, from, kSlack);  // most strings are short: one fixed-size copy
    } else if (from + room <= to) {
      std::memcpy(to, from, room);
    } else {
      for (std::uint64_t i = 0; i < room; ++i)  // the string being defined overlaps itself
        to[i] = from[i];
    }
    prevAt = at;
    prevLength = count;
    at += count;
  }
  at = std::min(at, last) - kPrefix;
  std::memmove(o, o + kPrefix, at);
  out.resize(at);
  return at;
}

bool decodeLzw(const std::uint8_t* bytes,
               std::size_t size,
               std::size_t firstBlock,
               int minCodeSize,
               std::uint64_t pixels,
               std::vector<std::uint8_t>& scratch,
               std::vector<std::uint8_t>& out) {
  return decodeSoundLzw(bytes, size, firstBlock, minCodeSize, pixels, scratch, out) == pixels;
}

}  // namespace tindrel
