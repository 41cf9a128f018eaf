#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace tindrel {

// Bytes that keep their room when cleared and are not zeroed when they grow: for buffers that
// are written in full for every frame, so a thread pays for the memory (and its page faults)
// once instead of per frame.
class ByteBuffer {
 public:
  const std::uint8_t* data() const { return bytes_.get(); }
  std::uint8_t* data() { return bytes_.get(); }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  void clear() { size_ = 0; }
  // Gives the memory back when it is more than `bytes`: one huge picture should not pin its
  // buffers for the rest of a thread's life.
  std::size_t capacity() const { return capacity_; }
  void releaseIfOver(std::size_t bytes) {
    if (capacity_ > bytes) {
      bytes_.reset();
      size_ = capacity_ = 0;
    }
  }
  // Makes the size `size`; bytes beyond the old size are left as they are.
  void resize(std::size_t size) {
    if (size > capacity_)
      grow(size);
    size_ = size;
  }
  // `count` more bytes at the end, unwritten; their start.
  std::uint8_t* append(std::size_t count) {
    const std::size_t at = size_;
    resize(size_ + count);
    return bytes_.get() + at;
  }

 private:
  void grow(std::size_t needed) {
    const std::size_t capacity = needed > capacity_ * 2 ? needed : capacity_ * 2;
    std::unique_ptr<std::uint8_t[]> bigger(new std::uint8_t[capacity]);  // not zeroed
    if (size_ > 0)
      std::memcpy(bigger.get(), bytes_.get(), size_);
    bytes_ = std::move(bigger);
    capacity_ = capacity;
  }

  std::unique_ptr<std::uint8_t[]> bytes_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace tindrel
