/*
 * Turns a packed LZW bit stream into palette indices by looking up each code in a table of whole
 * strings, which grows as codes arrive and starts afresh at a clear code.
 */
#include "support/PlainLzw.h"

namespace tindrel::test {

std::vector<std::uint8_t> plainLzwDecode(const std::uint8_t* data,
                                         std::size_t size,
                                         int minCodeSize,
                                         std::uint64_t limit) {
  const unsigned clear = 1u << minCodeSize;
  std::vector<std::vector<std::uint8_t>> table;
  int width = 0;
  auto reset = [&] {
    // The two extra empty entries hold the places of the clear and end codes, so the first string
    // added gets code clear + 2.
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
    if (code == clear + 1)
      break;
    std::vector<std::uint8_t> entry;
    if (prev < 0) {
      if (code > clear)
        break;
      entry = table[code];
    } else if (code < table.size()) {
      entry = table[code];
      if (table.size() < 4096) {
        table.push_back(table[std::size_t(prev)]);
        table.back().push_back(entry[0]);
      }
    } else if (code == table.size() && table.size() < 4096) {
      // The code names the very entry this step adds: the previous string plus its own first
      // index. After the string 1 2 it stands for 1 2 1.
      entry = table[std::size_t(prev)];
      entry.push_back(entry[0]);
      table.push_back(entry);
    } else {
      break;
    }
    if (table.size() == (1u << width) && width < 12)
      ++width;
    out.insert(out.end(), entry.begin(), entry.end());
    prev = int(code);
  }
  // The last string is appended whole and may run past the limit.
  if (out.size() > limit)
    out.resize(limit);
  return out;
}

}  // namespace tindrel::test
