/*
 * Counts changed pixels and composes difference pictures on two worker threads, and hands the
 * results to the window's thread as queued calls. follow() and setOn() decide what is needed, and
 * startCounting() and askPicture() post the jobs. Each job carries the generation it was posted
 * under; follow() raises that number for a new file, so late results are recognised and dropped.
 * Apart from the two atomics, the view's own state is touched on the window's thread only.
 */
#include "frames/ChangeView.h"

#include <utility>

namespace {

bool sameFile(const tindrel::ImageFile& a, const tindrel::ImageFile& b) {
  return a.gif() == b.gif() && a.anim() == b.anim();
}

}  // namespace

ChangeView::Worker::Worker() : thread_([this] { run(); }) {}

ChangeView::Worker::~Worker() {
  {
    // Set under the lock, so the worker cannot miss it between testing its condition and going to
    // sleep.
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void ChangeView::Worker::post(std::function<void()> job) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_ = std::move(job);
  }
  changed_.notify_all();
}

// Stopping wins over a waiting job, which is then never run. A job already running is finished
// first, so the destructor's join waits for it.
void ChangeView::Worker::run() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return stopping_ || pending_; });
      if (stopping_)
        return;
      // Taking the job empties the slot, and running it after the lock is released lets post()
      // store the next one without waiting.
      job = std::exchange(pending_, nullptr);
    }
    job();
  }
}

ChangeView::ChangeView(QObject* parent) : QObject(parent) {}

ChangeView::~ChangeView() {
  stopping_ = true;  // a long count ends at its next frame
}

void ChangeView::follow(const tindrel::ImageFile& file, std::size_t index) {
  if (!sameFile(file, file_)) {
    file_ = file;
    // Raised before new work is posted, so jobs and queued results of the last file no longer
    // match.
    ++generation_;
    counts_.reset();
    counting_ = false;
    whenCounted_ = nullptr;
    picture_.reset();
    asked_.reset();
    // A new cursor instead of a changed one: a job still running holds its own shared pointer to
    // the old cursor and can finish with it.
    cursor_ = file_ ? std::make_shared<tindrel::FrameImage>(file_) : nullptr;
  }
  followed_ = index;
  if (on_) {
    startCounting();
    askPicture(index);
  }
}

void ChangeView::setOn(bool on) {
  on_ = on;
  if (on_) {
    startCounting();
    askPicture(followed_);
  }
}

void ChangeView::whenCounted(std::function<void()> action) {
  if (counts_) {
    action();
    return;
  }
  whenCounted_ = std::move(action);
  startCounting();
}

void ChangeView::startCounting() {
  // One count per file is enough: later calls return while it runs and after it is done.
  if (!file_ || counts_ || counting_)
    return;
  counting_ = true;
  const unsigned generation = generation_;
  counter_.post([this, file = file_, generation] {
    // The callback is the count's permission to go on; once it says no, no counts come back and
    // nothing is delivered.
    auto counts = tindrel::changedPixelCounts(
        file, [this, generation] { return !stopping_ && generation == generation_; });
    if (!counts)
      return;
    auto shared = std::make_shared<std::vector<std::uint64_t>>(std::move(*counts));
    QMetaObject::invokeMethod(
        this,
        [this, shared, generation] {
          if (generation != generation_)
            return;  // counted for a file no longer shown
          threshold_ = tindrel::bigChangeThreshold(*shared);
          counts_ = std::move(*shared);
          counting_ = false;
          emit counted();
          // The action runs after the signal, and is taken out of the member first, so it may
          // itself call whenCounted() again.
          if (auto action = std::exchange(whenCounted_, nullptr))
            action();
        },
        Qt::QueuedConnection);
  });
}

void ChangeView::askPicture(std::size_t index) {
  // Asking again for the frame last asked for is skipped, whether its picture is still being
  // composed or already here.
  if (!cursor_ || index >= file_.frameCount() || asked_ == index)
    return;
  asked_ = index;
  const unsigned generation = generation_;
  differ_.post([this, cursor = cursor_, index, generation] {
    if (stopping_ || generation != generation_)
      return;
    // Frame 0 has no predecessor and is compared with this empty picture; frame 5 is compared with
    // frame 4.
    tindrel::RgbaImage before;
    if (index > 0) {
      cursor->selectActiveFrame(index - 1);
      before = cursor->activeFrame();
    }
    cursor->selectActiveFrame(index);
    auto shown = std::make_shared<tindrel::RgbaImage>(
        tindrel::differencePicture(before, cursor->activeFrame()));
    QMetaObject::invokeMethod(
        this,
        [this, shown, index, generation] {
          if (generation != generation_)
            return;
          picture_ = std::move(*shown);
          pictureIndex_ = index;
          emit pictured(index);
        },
        Qt::QueuedConnection);
  });
}

std::optional<std::uint64_t> ChangeView::countOf(std::size_t index) const {
  if (!counts_ || index >= counts_->size())
    return std::nullopt;
  return (*counts_)[index];
}

std::optional<std::size_t> ChangeView::nextBigChange(std::size_t from, int direction) const {
  if (!counts_)
    return std::nullopt;
  return tindrel::nextBigChange(*counts_, from, direction, threshold_);
}

std::optional<std::size_t> ChangeView::largestChange() const {
  if (!counts_)
    return std::nullopt;
  return tindrel::largestChange(*counts_);
}
