#include "Animation.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <utility>

namespace tindrel::python {

Animation::Animation(FrameImage image)
    : image_(std::move(image)),
      width_(image_.width()),
      height_(image_.height()),
      frameCount_(image_.frameCount()),
      loopCount_(image_.loopCount()),
      endsEarly_(image_.endsEarly()) {
  image_.preferRgba();  // frames only ever leave as RGBA
  // Python's callers run processes (or threads, the GIL released) for parallel work and count
  // CPU: the second thread's hand-offs cost more of it than they save of the wait.
  image_.decodeOnCallingThread();
  for (std::size_t i = 0; i < frameCount_; ++i) {
    delaysMs_.push_back(image_.frameDelayMs(i));
    playedDelaysMs_.push_back(image_.framePlayedDelayMs(i));
  }
  format_ = framesRecordFormatOf(image_.file());
}

ImageFile Animation::file() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return closed_ ? ImageFile() : image_.file();
}

Result Animation::sourceState() const {
  return image_.sourceState();
}

void Animation::copyActiveFrame(std::uint8_t* out) const {
  image_.writeActiveFrame(out);
}

bool Animation::copyFrame(std::size_t index, std::uint8_t* out) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (closed_)
    return false;
  image_.selectActiveFrame(index);
  copyActiveFrame(out);
  return true;
}

void Animation::close() {
  FrameImage released;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
    std::swap(released, image_);
  }
}

bool Animation::closed() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return closed_;
}

bool Animation::copyFrames(const std::vector<std::size_t>& indices, std::uint8_t* out) {
  std::vector<std::size_t> order(indices.size());
  std::iota(order.begin(), order.end(), std::size_t(0));
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return indices[a] < indices[b]; });
  std::lock_guard<std::mutex> lock(mutex_);
  if (closed_)
    return false;
  const std::uint8_t* previous = nullptr;
  for (std::size_t position : order) {
    std::uint8_t* target = out + position * frameBytes();
    // The same frame asked twice is copied, not composed again.
    if (previous && image_.activeFrameIndex() == indices[position]) {
      std::memcpy(target, previous, frameBytes());
    } else {
      image_.selectActiveFrame(indices[position]);
      copyActiveFrame(target);
    }
    previous = target;
  }
  return true;
}

}  // namespace tindrel::python
