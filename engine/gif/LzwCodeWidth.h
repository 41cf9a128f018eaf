#pragma once

namespace tindrel {

// The width of the next LZW code, stepped exactly as giflib steps it: once per code read, the
// width grows when the count of codes passes the current limit, up to 12 bits. The scan that
// finds where damaged data ends and the decoder must agree on it to the code.
class LzwCodeWidth {
 public:
  explicit LzwCodeWidth(int minCodeSize) : minCodeSize_(minCodeSize) { reset(); }

  int bits() const { return width_; }
  unsigned mask() const { return (1u << width_) - 1; }

  // After each code read.
  void step() {
    if (running_ < kTableSize + 1 && ++running_ > limit_ && width_ < 12) {
      limit_ <<= 1;
      ++width_;
    }
  }
  // At a clear code.
  void reset() {
    width_ = minCodeSize_ + 1;
    limit_ = 1u << width_;
    running_ = (1u << minCodeSize_) + 2;
  }

 private:
  static constexpr unsigned kTableSize = 4096;
  int minCodeSize_;
  int width_ = 0;
  unsigned limit_ = 0;
  unsigned running_ = 0;
};

}  // namespace tindrel
