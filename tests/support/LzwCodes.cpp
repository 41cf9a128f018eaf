/*
 * Packs LZW codes into bytes, lowest bit first, while counting table entries as a decoder would,
 * so that each code is written at the width the decoder will read next.
 */
#include "support/LzwCodes.h"

namespace tindrel::test {

LzwCodeWriter::LzwCodeWriter(int minCodeSize)
    : minCodeSize_(minCodeSize), width_(minCodeSize + 1), next_(clearCode() + 2) {}

void LzwCodeWriter::put(unsigned value) {
  for (int i = 0; i < width_; ++i, ++bits_) {
    if (bits_ % 8 == 0)
      bytes_.push_back(0);
    bytes_.back() |= std::uint8_t(((value >> i) & 1u) << (bits_ % 8));
  }
}

void LzwCodeWriter::clear() {
  put(clearCode());
  width_ = minCodeSize_ + 1;
  next_ = clearCode() + 2;
  first_ = true;
}

// With minCodeSize 2, next_ starts at 6 and the width at 3. The first code adds no entry, the
// second makes next_ 7 and the third makes it 8, so the fourth is written with 4 bits.
void LzwCodeWriter::code(unsigned value) {
  put(value);
  if (first_) {
    first_ = false;
    return;
  }
  // The decoder widens its codes as soon as the next entry would not fit.
  if (next_ < 4096 && ++next_ == (1u << width_) && width_ < 12)
    ++width_;
}

void LzwCodeWriter::end() {
  put(clearCode() + 1);
}

LiteralLzw literalLzw(const std::vector<std::uint8_t>& pixels,
                      int minCodeSize,
                      bool clearWhenFull) {
  LzwCodeWriter writer(minCodeSize);
  LiteralLzw out;
  writer.clear();
  for (const std::uint8_t pixel : pixels) {
    if (clearWhenFull && writer.tableFull())
      writer.clear();
    writer.code(pixel);
    out.endBit.push_back(writer.bitCount());
  }
  writer.end();
  out.bytes = writer.bytes();
  return out;
}

}  // namespace tindrel::test
