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
#include "support/PlainLzw.h"

namespace {

[[noreturn]] void lie(const char* what) {
  std::fprintf(stderr, "lzw_fuzzer: %s\n", what);
  std::abort();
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
  const std::vector<std::uint8_t> expected =
      tindrel::test::plainLzwDecode(data, dataSize, minCodeSize, count);
  if (expected.size() != count || !std::equal(expected.begin(), expected.end(), indices.data()))
    lie("indices differ from the plain decoder's");
  return 0;
}
