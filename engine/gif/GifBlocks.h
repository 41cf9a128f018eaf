#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace tindrel {

// Walks a chain of GIF data sub-blocks (length byte, then that many bytes) from `offset` to the
// zero-length terminator. A file cut inside the chain ends the walk with the bytes present.
class SubBlockWalker {
 public:
  SubBlockWalker(const std::uint8_t* bytes, std::size_t size, std::size_t offset)
      : bytes_(bytes), size_(size), pos_(offset) {}

  // The next block's payload, or false at the terminator or at the end of the bytes.
  bool next(const std::uint8_t*& data, std::size_t& length) {
    if (done_)
      return false;
    done_ = true;
    if (pos_ >= size_) {
      cut_ = true;
      return false;
    }
    const std::size_t declared = bytes_[pos_];
    if (declared == 0) {
      ++pos_;
      return false;
    }
    lastBlock_ = pos_;
    const std::size_t present = std::min(declared, size_ - pos_ - 1);
    data = bytes_ + pos_ + 1;
    length = present;
    pos_ += 1 + present;
    cut_ = present < declared;
    done_ = cut_;
    return present > 0;
  }

  // Runs to the end; then position() is just past the terminator (or the end of the bytes).
  void skipAll() {
    const std::uint8_t* data;
    std::size_t length;
    while (next(data, length)) {
    }
  }

  std::size_t position() const { return pos_; }
  // True when the bytes ended before the terminator.
  bool cut() const { return cut_; }
  // Offset of the length byte of the last block read.
  std::size_t lastBlock() const { return lastBlock_; }

 private:
  const std::uint8_t* bytes_;
  std::size_t size_;
  std::size_t pos_;
  std::size_t lastBlock_ = 0;
  bool done_ = false;
  bool cut_ = false;
};

}  // namespace tindrel
