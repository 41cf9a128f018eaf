#include "Animation.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <utility>

namespace tindrel::python {

Animation::Animation(FrameImage image)
    : image_(std::move(image)), width_(image_.width()), height_(image_.height()) {
  image_.preferRgba();  // frames only ever leave as RGBA
  // Python's callers run processes (or threads, the GIL released) for parallel work and count
  // CPU: the second thread's hand-offs cost more of it than they save of the wait.
  image_.decodeOnCallingThread();
  settled_ = framesChecked(image_.file());
  if (settled_)
    takeFacts();
}

void Animation::takeFacts() {
  frameCount_ = image_.frameCount();
  delaysMs_.clear();
  playedDelaysMs_.clear();
  for (std::size_t i = 0; i < frameCount_; ++i) {
    delaysMs_.push_back(image_.frameDelayMs(i));
    playedDelaysMs_.push_back(image_.framePlayedDelayMs(i));
  }
  loopCount_ = image_.loopCount();
  endsEarly_ = image_.endsEarly();
  format_ = framesRecordFormatOf(image_.file());
}

Result Animation::checkFirstFrame() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (settled_)
    return Result::success();
  image_.selectActiveFrame(0);
  (void)image_.activeFrame();
  if (image_.firstUndecodable() != 0) {
    knownWhole_ = 1;
    if (knownWhole_ == image_.frameCount()) {
      settled_ = true;
      takeFacts();
    }
    return Result::success();
  }
  ImageFile ended;
  const Result reopened = endImageAt(image_.file(), 0, ended);
  return reopened ? Result::failure(ErrorKind::NotAnImage, "not a readable image (no frames)")
                  : reopened;
}

void Animation::endAt(std::size_t frame) {
  ImageFile ended;
  (void)endImageAt(image_.file(), frame, ended);  // frame > 0 (checkFirstFrame): it opens
  image_ = FrameImage(std::move(ended));
  image_.preferRgba();
  image_.decodeOnCallingThread();
  knownWhole_ = frame;
  settled_ = true;
  takeFacts();
}

void Animation::settle() {
  std::lock_guard<std::mutex> lock(mutex_);
  settleLocked();
}

void Animation::settleLocked() {
  if (settled_)
    return;
  const std::size_t bad = firstUndecodableFrame(image_.file(), knownWhole_, image_.frameCount());
  if (bad != SIZE_MAX) {
    endAt(bad);
    return;
  }
  knownWhole_ = image_.frameCount();
  settled_ = true;
  takeFacts();
}

bool Animation::settled() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return settled_;
}

bool Animation::mayHold(std::size_t index) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return index < (settled_ ? frameCount_ : image_.frameCount());
}

std::size_t Animation::describedFrames() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return settled_ ? frameCount_ : image_.frameCount();
}

ImageFile Animation::file() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (closed_)
    return ImageFile();
  settleLocked();
  return image_.file();
}

Result Animation::sourceState() const {
  return image_.sourceState();
}

void Animation::copyActiveFrame(std::uint8_t* out) const {
  image_.writeActiveFrame(out);
}

// Makes frame `index` the active one and composes it. Until settled, a frame past those known
// whole is given only when every frame before it decodes: those the cursor paints tell it as
// they are painted (every frame it painted before is known whole, so it paints from the key
// frame on or from a frame known whole), the ones before the key frame are checked first.
bool Animation::compose(std::size_t index) {
  if (settled_ || index < knownWhole_) {
    if (index >= frameCount_ && settled_)
      return false;
    image_.selectActiveFrame(index);
    return true;
  }
  if (const std::size_t key = firstFramePaintedFor(image_.file(), index); key > knownWhole_) {
    const std::size_t bad = firstUndecodableFrame(image_.file(), knownWhole_, key);
    if (bad != SIZE_MAX) {
      endAt(bad);
      return false;
    }
  }
  image_.selectActiveFrame(index);
  (void)image_.activeFrame();
  if (const std::size_t bad = image_.firstUndecodable(); bad <= index) {
    endAt(bad);
    return false;
  }
  knownWhole_ = index + 1;
  if (knownWhole_ == image_.frameCount()) {
    settled_ = true;
    takeFacts();
  }
  return true;
}

Animation::Copied Animation::copyFrame(std::size_t index, std::uint8_t* out) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (closed_)
    return Copied::Closed;
  if (!compose(index))
    return Copied::PastEnd;
  copyActiveFrame(out);
  return Copied::Done;
}

void Animation::close() {
  FrameImage released;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!closed_)
      settleLocked();
    closed_ = true;
    std::swap(released, image_);
  }
}

bool Animation::closed() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return closed_;
}

Animation::Copied Animation::copyFrames(const std::vector<std::size_t>& indices,
                                        std::uint8_t* out) {
  std::vector<std::size_t> order(indices.size());
  std::iota(order.begin(), order.end(), std::size_t(0));
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return indices[a] < indices[b]; });
  std::lock_guard<std::mutex> lock(mutex_);
  if (closed_)
    return Copied::Closed;
  const std::uint8_t* previous = nullptr;
  for (std::size_t position : order) {
    std::uint8_t* target = out + position * frameBytes();
    // The same frame asked twice is copied, not composed again.
    if (previous && image_.activeFrameIndex() == indices[position]) {
      std::memcpy(target, previous, frameBytes());
    } else {
      if (!compose(indices[position]))
        return Copied::PastEnd;
      copyActiveFrame(target);
    }
    previous = target;
  }
  return Copied::Done;
}

}  // namespace tindrel::python
