#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tindrel::test {

// Writes GIF LZW codes one by one with the widths a decoder expects, without compressing: for
// streams a normal encoder never makes (a code beyond the table, a full table without a clear
// code) and for data whose every pixel's position is known.
class LzwCodeWriter {
 public:
  explicit LzwCodeWriter(int minCodeSize);

  int minCodeSize() const { return minCodeSize_; }
  unsigned clearCode() const { return 1u << minCodeSize_; }
  // The code the decoder's next table entry gets; 4096 once the table is full.
  unsigned nextCode() const { return next_; }
  bool tableFull() const { return next_ == 4096; }

  void clear();
  // Any code; after the first code following a clear, each one adds a table entry.
  void code(unsigned value);
  void end();

  std::size_t bitCount() const { return bits_; }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  void put(unsigned value);

  int minCodeSize_;
  int width_;
  unsigned next_;
  bool first_ = true;
  std::size_t bits_ = 0;
  std::vector<std::uint8_t> bytes_;
};

// One code per pixel, between a clear code and an end code; a clear code again whenever the
// table fills, or never when `clearWhenFull` is false. endBit[i] is the bit after pixel i's code.
struct LiteralLzw {
  std::vector<std::uint8_t> bytes;
  std::vector<std::size_t> endBit;
};
LiteralLzw literalLzw(const std::vector<std::uint8_t>& pixels,
                      int minCodeSize,
                      bool clearWhenFull = true);

}  // namespace tindrel::test
