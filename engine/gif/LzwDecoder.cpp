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

constexpr unsigned kTableSize = 4096;
constexpr unsigned kLiterals = 256;
// No string is longer than the table has codes; copied in 16-byte pieces it still ends here.
constexpr std::size_t kLongestCopy = kTableSize;
constexpr std::size_t kPiece = 16;
// Offsets in the output fit the table's 32 bits.
constexpr std::uint64_t kMaxIndices = std::uint64_t(1) << 31;

// Where a code's string last appeared in the output (low half) and its length (high half;
// 0 for codes without a string: clear, end, literals above 255). One word, stored whole, so
// that the string just defined is read back straight from the store.
using Entry = std::uint64_t;

inline Entry entry(std::uint64_t at, std::uint64_t length) {
  return at | length << 32;
}

// 16 bytes, all loaded before any is stored: the source may run into the destination.
inline void copyPiece(std::uint8_t* to, const std::uint8_t* from) {
  std::memmove(to, from, kPiece);
}

// Decodes into `o` from o[kPrefix] on; o[0..255] hold the bytes 0..255 and o has room for
// kLongestCopy bytes past the last pixel. Returns the indices decoded.
std::uint64_t decode(const std::uint8_t* data,
                     std::uint64_t dataBits,
                     int minCodeSize,
                     std::uint64_t pixels,
                     std::size_t prefix,
                     std::uint8_t* o) {
  const unsigned clear = 1u << minCodeSize;
  const unsigned end = clear + 1;
  // Codes below `clear` past 255 stand for no colour index: the data is broken there.
  const unsigned literals = std::min(clear, kLiterals);
  // One more entry than codes: a full table goes on writing its new entries there, unread, so
  // that adding an entry takes no branch.
  std::array<Entry, kTableSize + 1> table;
  for (unsigned i = 0; i <= end; ++i)
    table[i] = entry(i, i < literals ? 1 : 0);
  LzwCodeWidth width(minCodeSize);  // as countLzwPixels() steps it
  unsigned next = end + 1;
  std::uint64_t bitPos = 0;
  const std::uint64_t last = prefix + pixels;
  std::uint64_t at = prefix;

  auto readCode = [&] {
    std::uint64_t window;
    std::memcpy(&window, data + (bitPos >> 3), 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    window = __builtin_bswap64(window);  // the codes are packed least significant bit first
#endif
    const unsigned code = unsigned(window >> (bitPos & 7)) & width.mask();
    bitPos += unsigned(width.bits());
    width.step();
    return code;
  };
  auto haveCode = [&] { return at < last && bitPos + unsigned(width.bits()) <= dataBits; };

  while (haveCode()) {
    // The first code of the data or after a clear code: a literal, which adds no entry.
    unsigned code = readCode();
    if (code == clear) {
      width.reset();
      continue;
    }
    if (code >= literals)
      break;  // the end code, a literal above 255 or a table code with no table yet
    o[at] = std::uint8_t(code);
    std::uint64_t prevAt = at++;
    // The hot loop: every code adds an entry, the previous string and the first index of this
    // one, which follows it directly in the output. The room past the last pixel spares a
    // check of the string's length.
    while (haveCode()) {
      code = readCode();
      if (code > next)
        break;  // not defined yet
      table[next] = entry(prevAt, at - prevAt + 1);
      next += next < kTableSize ? 1 : 0;
      const Entry string = table[code];
      const std::uint32_t length = std::uint32_t(string >> 32);
      if (length == 0)
        break;
      const std::uint8_t* from = o + std::uint32_t(string);
      std::uint8_t* to = o + at;
      copyPiece(to, from);
      for (std::size_t i = kPiece; i < length; i += kPiece)
        copyPiece(to + i, from + i);  // longer strings lie at least 16 bytes back
      // The string just defined (code == next - 1) ends with its own first byte, which the
      // copy above loaded before storing it.
      to[length - 1] = from[length - 1];
      prevAt = at;
      at += length;
    }
    if (code != clear)
      break;  // the end code, a bad code, or the end of the data or the frame
    // Entries from here on are read only once written again, the one the clear code added
    // included: a code above `next` is refused before its entry is looked at.
    width.reset();
    next = end + 1;
  }
  return std::min(at, last) - prefix;
}

}  // namespace

LzwIndices::LzwIndices() : buffer_(kPrefix) {
  for (std::size_t i = 0; i < kPrefix; ++i)
    buffer_[i] = std::uint8_t(i);
}

std::uint64_t decodeSoundLzw(const std::uint8_t* bytes,
                             std::size_t size,
                             std::size_t firstBlock,
                             int minCodeSize,
                             std::uint64_t limit,
                             std::vector<std::uint8_t>& scratch,
                             LzwIndices& out) {
  out.size_ = 0;
  if (limit == 0 || minCodeSize < 1 || minCodeSize > 11)
    return 0;
  limit = std::min(limit, kMaxIndices);
  const std::size_t needed = LzwIndices::kPrefix + limit + kLongestCopy;
  if (out.buffer_.size() < needed)
    out.buffer_.resize(needed);
  joinBlocks(bytes, size, firstBlock, scratch);
  const std::uint64_t dataBits = std::uint64_t(scratch.size() - 8) * 8;
  out.size_ =
      decode(scratch.data(), dataBits, minCodeSize, limit, LzwIndices::kPrefix, out.buffer_.data());
  return out.size_;
}

bool decodeLzw(const std::uint8_t* bytes,
               std::size_t size,
               std::size_t firstBlock,
               int minCodeSize,
               std::uint64_t pixels,
               std::vector<std::uint8_t>& scratch,
               LzwIndices& out) {
  return decodeSoundLzw(bytes, size, firstBlock, minCodeSize, pixels, scratch, out) == pixels;
}

}  // namespace tindrel
