// libFuzzer target over the LZW decoder alone: any code stream, any code size, any limit.
//
// Input: the minimum code size (first byte, 1..12 taken modulo), the limit (next two bytes, plus
// one), then the raw codes, framed here into sub-blocks.
//
// Besides crashes and sanitizer reports, it aborts when the decoder stops elsewhere than the
// count (countLzwPixels) or yields other indices than a plain decoder with one vector per string.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/gif/LzwDecoder.h"
#include "engine/gif/LzwExtent.h"

namespace {

[[noreturn]] void lie(const char* what) {
  std::fprintf(stderr, "lzw_fuzzer: %s\n", what);
  std::abort();
}

// The first `limit` indices, by the book: giflib's widths, a code beyond the table ends it.
std::vector<std::uint8_t> plainDecode(const std::uint8_t* data,
                                      std::size_t size,
                                      int minCodeSize,
                                      std::uint64_t limit) {
  const unsigned clear = 1u << minCodeSize;
  std::vector<std::vector<std::uint8_t>> table;
  int width = 0;
  auto reset = [&] {
    table.assign(clear + 2, {});
    for (unsigned i = 0; i < clear; ++i)
      table[i] = {std::uint8_t(i)};
    width = minCodeSize + 1;
  };
  reset();
  std::vector<std::uint8_t> out;
  int prev = -1;
  std::size_t bit = 0;
  while (out.size() < limit && bit + std::size_t(width) <= size * 8) {
    unsigned code = 0;
    for (int b = 0; b < width; ++b, ++bit)
      code |= ((data[bit / 8] >> (bit % 8)) & 1u) << b;
    if (code == clear) {
      reset();
      prev = -1;
      continue;
    }
    std::vector<std::uint8_t> string;
    if (code < table.size() && code != clear + 1) {
      string = table[code];
    } else if (prev >= 0 && code == table.size() && table.size() < 4096) {
      string = table[std::size_t(prev)];
      string.push_back(string[0]);
    } else {
      break;
    }
    if (prev >= 0 && table.size() < 4096) {
      table.push_back(table[std::size_t(prev)]);
      table.back().push_back(string[0]);
    }
    if (table.size() == (1u << width) && width < 12)
      ++width;
    out.insert(out.end(), string.begin(), string.end());
    prev = int(code);
  }
  if (out.size() > limit)
    out.resize(limit);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
  if (size < 3)
    return 0;
  const int minCodeSize = 1 + input[0] % 12;  // 12 is refused
  const std::uint64_t limit = 1 + (std::uint64_t(input[1]) | std::uint64_t(input[2]) << 8);
  const std::uint8_t* data = input + 3;
  const std::size_t dataSize = size - 3;
  std::vector<std::uint8_t> blocks;
  for (std::size_t at = 0; at < dataSize; at += 255) {
    const std::size_t n = dataSize - at < 255 ? dataSize - at : 255;
    blocks.push_back(std::uint8_t(n));
    blocks.insert(blocks.end(), data + at, data + at + n);
  }
  blocks.push_back(0);

  const std::uint64_t count =
      tindrel::countLzwPixels(blocks.data(), blocks.size(), 0, minCodeSize, limit);
  std::vector<std::uint8_t> scratch;
  tindrel::LzwIndices indices;
  if (tindrel::decodeSoundLzw(blocks.data(), blocks.size(), 0, minCodeSize, limit, scratch,
                              indices) != count ||
      indices.size() != count)
    lie("decoded a different count of indices than counted");
  // A literal above 255 ends the count, and the plain decoder is not asked past it.
  const std::vector<std::uint8_t> expected = plainDecode(data, dataSize, minCodeSize, count);
  if (expected.size() != count || !std::equal(expected.begin(), expected.end(), indices.data()))
    lie("indices differ from the plain decoder's");
  return 0;
}
