#include "engine/anim/AnimDecodeAhead.h"

#include <algorithm>
#include <utility>

#include "engine/io/UsableCpus.h"

namespace tindrel {
namespace {

// Enough threads that decoding keeps ahead of composing and copying each frame, which take
// about a third of a split's walk on video frames; more would only wait.
constexpr std::size_t kMostThreads = 3;

}  // namespace

AnimDecodeAhead::AnimDecodeAhead(const AnimFile& file) : file_(file) {
  if (file.frameCount() < 2)
    return;
  // An AVIF's frames decode in order on one decoder: a second thread would make it seek.
  const std::size_t cpus = usableCpuCount();
  threadCount_ = file.format() == AnimFormat::Avif
                     ? 1
                     : std::min<std::size_t>(kMostThreads, std::max<unsigned>(cpus, 2) - 1);
  depth_ = std::size_t(
      std::min<std::uint64_t>(2 * threadCount_, kMaxAheadBytes / file.largestFrameBytes()));
  threadCount_ = std::min(threadCount_, depth_);
}

AnimDecodeAhead::~AnimDecodeAhead() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  for (std::thread& thread : threads_)
    thread.join();
}

void AnimDecodeAhead::decode(std::size_t index, RgbaImage& out, std::uint32_t& rows) {
  const bool inOrder = last_ != SIZE_MAX && index == last_ + 1;
  last_ = index;
  if (depth_ == 0) {
    file_.decodeFrame(index, out, rows);
    return;
  }
  std::unique_lock<std::mutex> lock(mutex_);
  auto found = std::find_if(slots_.begin(), slots_.end(), [&](const Slot& slot) {
    return slot.index == index && !slot.abandoned;
  });
  if (found == slots_.end() || !inOrder) {
    // A jump: what was asked for ahead is not what comes next.
    dropUnwanted();
    asked_ = index + 1;
    lock.unlock();
    file_.decodeFrame(index, out, rows);
    lock.lock();
  } else {
    changed_.wait(lock, [&] { return found->state == Slot::State::Done; });
    if (found->failed) {
      // Where the caller can answer it (a split gives up for memory).
      slots_.erase(found);
      lock.unlock();
      file_.decodeFrame(index, out, rows);
      lock.lock();
      askFrom(index + 1);
      return;
    }
    keepSpare(std::move(out));
    out = std::move(found->pixels);
    rows = found->rows;
    slots_.erase(found);
  }
  askFrom(index + 1);
}

// Asks for the frames from `index` on, as far as the depth allows; under the lock.
void AnimDecodeAhead::askFrom(std::size_t index) {
  asked_ = std::max(asked_, index);
  std::size_t wanted = 0;
  for (const Slot& slot : slots_)
    wanted += slot.abandoned ? 0 : 1;
  bool asked = false;
  while (wanted < depth_ && asked_ < file_.frameCount()) {
    Slot& slot = slots_.emplace_back();
    slot.index = asked_++;
    if (!spares_.empty()) {
      slot.pixels = std::move(spares_.back());
      spares_.pop_back();
    }
    ++wanted;
    asked = true;
  }
  if (!asked)
    return;
  if (threads_.empty())
    for (std::size_t i = 0; i < threadCount_; ++i)
      threads_.emplace_back([this] { run(); });
  changed_.notify_all();
}

// Under the lock: slots not started go, slots being decoded are dropped when done.
void AnimDecodeAhead::dropUnwanted() {
  for (auto slot = slots_.begin(); slot != slots_.end();) {
    if (slot->state == Slot::State::Decoding) {
      slot->abandoned = true;
      ++slot;
    } else {
      keepSpare(std::move(slot->pixels));
      slot = slots_.erase(slot);
    }
  }
}

// Under the lock: as many as may be asked for at once, so spares stay within the budget.
void AnimDecodeAhead::keepSpare(RgbaImage&& picture) {
  if (spares_.size() < depth_)
    spares_.push_back(std::move(picture));
}

void AnimDecodeAhead::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    auto next = slots_.end();
    changed_.wait(lock, [&] {
      next = std::find_if(slots_.begin(), slots_.end(),
                          [](const Slot& slot) { return slot.state == Slot::State::Waiting; });
      return stopping_ || next != slots_.end();
    });
    if (stopping_)
      return;
    Slot& slot = *next;
    slot.state = Slot::State::Decoding;
    lock.unlock();
    try {
      file_.decodeFrame(slot.index, slot.pixels, slot.rows);
    } catch (...) {
      slot.failed = true;
      slot.pixels = RgbaImage{};
    }
    lock.lock();
    slot.state = Slot::State::Done;
    if (slot.abandoned) {
      keepSpare(std::move(slot.pixels));
      slots_.erase(next);
    }
    changed_.notify_all();
  }
}

}  // namespace tindrel
