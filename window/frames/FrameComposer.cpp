#include "frames/FrameComposer.h"

#include <utility>

namespace {

// Four times a cursor's default: its kept canvases (a quarter of them fixed key frames) bound
// how many frames any pick paints to about a quarter of what they would be.
constexpr std::size_t kCacheBytes = std::size_t(64) << 20;

}  // namespace

FrameComposer::FrameComposer(QObject* parent) : QObject(parent), worker_([this] { run(); }) {}

FrameComposer::~FrameComposer() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  worker_.join();
}

void FrameComposer::setFile(const tindrel::ImageFile& file) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    file_ = file;
    ++generation_;
    pending_.reset();
  }
  composedCount_ = 0;
  changed_.notify_all();
}

void FrameComposer::request(std::size_t index) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_ = index;
  }
  changed_.notify_all();
}

void FrameComposer::setHeld(bool held) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    held_ = held;
  }
  changed_.notify_all();
}

void FrameComposer::run() {
  std::unique_ptr<tindrel::FrameImage> cursor;
  unsigned cursorGeneration = 0;
  for (;;) {
    std::size_t index = 0;
    unsigned generation = 0;
    tindrel::ImageFile file;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return stopping_ || (pending_ && !held_); });
      if (stopping_)
        return;
      index = *std::exchange(pending_, std::nullopt);
      generation = generation_;
      file = file_;
    }
    if (!cursor || cursorGeneration != generation) {
      // A new GIF: a cursor of its own, whose kept canvases serve this file's later picks.
      cursor = std::make_unique<tindrel::FrameImage>(file, kCacheBytes);
      cursorGeneration = generation;
    }
    cursor->selectActiveFrame(index);
    auto picture = std::make_shared<tindrel::RgbaImage>(cursor->activeFrame());
    QMetaObject::invokeMethod(
        this,
        [this, picture, index, generation] {
          {
            std::lock_guard<std::mutex> lock(mutex_);
            if (generation != generation_)
              return;  // composed from a file no longer shown
          }
          shown_ = std::move(*picture);
          shownIndex_ = index;
          ++composedCount_;
          emit composed(index);
        },
        Qt::QueuedConnection);
  }
}
