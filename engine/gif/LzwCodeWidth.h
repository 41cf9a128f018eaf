#pragma once

#include <climits>

namespace tindrel {

// The width of the next LZW code, stepped exactly as giflib steps it: once per code read, the
// width grows when the count of codes passes the current limit, up to 12 bits. The scan that
// finds where damaged data ends and the decoder must agree on it to the code.
//
// giflib counts codes up to a limit that doubles with each wider code; this counts down the
// codes left until the next widening instead, so a step is one decrement in the decoder's loop.
class LzwCodeWidth {
 public:
  explicit LzwCodeWidth(int minCodeSize) : minCodeSize_(minCodeSize) { reset(); }

  int bits() const { return width_; }
  unsigned mask() const { return mask_; }

  // After each code read.
  void step() {
    if (--untilWider_ == 0)
      widen();
  }
  // At a clear code. giflib: codes counted from 2^min + 2, limit 2^(min + 1).
  void reset() {
    setWidth(minCodeSize_ + 1);
    untilWider_ = (1u << minCodeSize_) - 1;
  }

 private:
  void setWidth(int width) {
    width_ = width;
    mask_ = (1u << width) - 1;
  }
  // The count passed the limit 2^w: the next limit is 2^(w + 1), 2^w codes on. At 12 bits
  // nothing changes until the next clear code.
  void widen() {
    if (width_ < 12) {
      setWidth(width_ + 1);
      untilWider_ = 1u << (width_ - 1);
    } else {
      untilWider_ = UINT_MAX;
    }
  }

  int minCodeSize_;
  int width_ = 0;
  unsigned mask_ = 0;
  unsigned untilWider_ = 0;
};

}  // namespace tindrel
