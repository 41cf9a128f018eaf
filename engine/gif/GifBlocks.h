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
    if (pos_ >= size_)
      return false;
    const std::size_t declared = bytes_[pos_];
    if (declared == 0) {
      ++pos_;
      return false;
    }
    const std::size_t present = std::min(declared, size_ - pos_ - 1);
    data = bytes_ + pos_ + 1;
    length = present;
    pos_ += 1 + present;
    done_ = present < declared;  // cut by the end of the bytes
    return present > 0;
  }

 private:
  const std::uint8_t* bytes_;
  std::size_t size_;
  std::size_t pos_;
  bool done_ = false;
};

}  // namespace tindrel
