#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tindrel::test {

// Text-book GIF LZW with strings as vectors: slow and obvious, the yardstick for the fast decoder
// (tests and the LZW fuzzer). Decodes at most `limit` indices of the joined data bytes; stops at
// the end code, at a code the table does not hold yet, or when the bits run out.
std::vector<std::uint8_t> plainLzwDecode(const std::uint8_t* data,
                                         std::size_t size,
                                         int minCodeSize,
                                         std::uint64_t limit);

inline std::vector<std::uint8_t> plainLzwDecode(const std::vector<std::uint8_t>& data,
                                                int minCodeSize,
                                                std::uint64_t limit) {
  return plainLzwDecode(data.data(), data.size(), minCodeSize, limit);
}

}  // namespace tindrel::test
