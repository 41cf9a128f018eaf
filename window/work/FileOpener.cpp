/*
 * A single worker thread waits for a path, opens it and hands the image back through a queued call
 * to this object's thread. The mutex guards what both threads touch: the pending path, the stop
 * flag and the generation, which tells a current result from an outdated one.
 */
#include "work/FileOpener.h"

#include <utility>

#include "common/NativePath.h"
#include "work/BackgroundPriority.h"

namespace tindrel {

FileOpener::FileOpener(QObject* parent) : QObject(parent), worker_([this] { run(); }) {}

FileOpener::~FileOpener() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  // An open already under way runs to its end before the join returns.
  worker_.join();
}

void FileOpener::open(const QString& path) {
  opening_ = path;
  if (here_) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++generation_;
    }
    deliver(path, FrameImage::open(nativePath(path)));
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_ = path;
    ++generation_;
  }
  changed_.notify_all();
}

void FileOpener::forget() {
  opening_.reset();
  std::lock_guard<std::mutex> lock(mutex_);
  pending_.reset();
  ++generation_;
}

void FileOpener::deliver(const QString& path, FrameImage image) {
  // State is settled before the signal, so a slot may call takeOpened() or open() at once.
  opening_.reset();
  opened_ = std::move(image);
  emit opened(path);
}

void FileOpener::run() {
  yieldToWindowThread();
  for (;;) {
    QString path;
    unsigned generation = 0;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return stopping_ || pending_; });
      if (stopping_)
        return;
      path = *std::exchange(pending_, std::nullopt);
      // Copied under the same lock as the path: if this is 1 and another request makes it 2, the
      // result is dropped.
      generation = generation_;
    }
    auto image = std::make_shared<FrameImage>(FrameImage::open(nativePath(path)));
    QMetaObject::invokeMethod(
        this,
        [this, path, image, generation] {
          {
            std::lock_guard<std::mutex> lock(mutex_);
            if (generation != generation_)
              return;  // asked for something else since, or forgotten
          }
          deliver(path, std::move(*image));
        },
        Qt::QueuedConnection);
  }
}

}  // namespace tindrel
