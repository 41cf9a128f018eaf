#pragma once

#include <cstddef>
#include <vector>

namespace tindrel {

// Frames in the order they are written, kept as runs of consecutive frames (each rising or
// falling), so that every frame of a GIF with a million of them costs a few bytes in all
// rather than a word each.
class FrameOrder {
 public:
  FrameOrder() = default;
  explicit FrameOrder(const std::vector<std::size_t>& frames);

  void append(std::size_t frame);
  void reverse();

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // The frame at `position` (< size()).
  std::size_t operator[](std::size_t position) const;
  // Every frame above the one before it.
  bool rising() const;
  // At least two frames, each below the one before it.
  bool falling() const;

  // The same frames in the same order.
  friend bool operator==(const FrameOrder& a, const FrameOrder& b);

 private:
  struct Run {
    std::size_t position = 0;  // of its first frame
    std::size_t first = 0;
    std::size_t count = 1;
    bool falls = false;
    std::size_t last() const { return falls ? first - (count - 1) : first + (count - 1); }
  };
  std::vector<Run> runs_;
  std::size_t size_ = 0;
};

}  // namespace tindrel
