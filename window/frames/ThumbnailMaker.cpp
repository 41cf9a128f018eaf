#include "frames/ThumbnailMaker.h"

#include <utility>

namespace {

// A cursor's default budget: the strip mostly walks forward through neighbouring frames.
constexpr std::size_t kCursorCacheBytes = tindrel::FrameImage::kDefaultCacheBytes;
// Frames composed between two looks at the wishes: a jump far down a strip of thousands of
// frames walks a long way, and a drag of the scroll bar must not wait for it to end.
constexpr std::size_t kWalkSlice = 64;

}  // namespace

ThumbnailMaker::ThumbnailMaker(QObject* parent)
    : QObject(parent), threaded_(true), worker_([this] { run(); }) {}

ThumbnailMaker::ThumbnailMaker(CallingThreadOnly, QObject* parent)
    : QObject(parent), threaded_(false) {}

ThumbnailMaker::~ThumbnailMaker() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (worker_.joinable())
    worker_.join();
}

void ThumbnailMaker::setFile(const tindrel::ImageFile& file, QSize box) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    file_ = file;
    box_ = box;
    ++generation_;
    pending_.clear();
  }
  madeCount_ = 0;
  hereCursor_.reset();
  changed_.notify_all();
}

void ThumbnailMaker::request(std::vector<std::size_t> frames) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_.assign(frames.begin(), frames.end());
    ++requests_;
  }
  if (threaded_)
    changed_.notify_all();
  else
    makeHere();
}

QImage ThumbnailMaker::thumbnailOf(const tindrel::RgbaImage& frame, QSize box) {
  if (frame.empty() || box.isEmpty())
    return {};
  const QImage whole(frame.pixels.data(), int(frame.width), int(frame.height),
                     qsizetype(frame.stride()), QImage::Format_RGBA8888);
  const bool enlarged = box.width() > int(frame.width);
  return whole
      .scaled(box, Qt::IgnoreAspectRatio,
              enlarged ? Qt::FastTransformation : Qt::SmoothTransformation)
      .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void ThumbnailMaker::makeHere() {
  if (!hereCursor_)
    hereCursor_ = std::make_unique<tindrel::FrameImage>(file_, kCursorCacheBytes);
  while (!pending_.empty()) {
    const std::size_t frame = pending_.front();
    pending_.pop_front();
    hereCursor_->selectActiveFrame(frame);
    const QImage thumbnail = thumbnailOf(hereCursor_->activeFrame(), box_);
    ++madeCount_;
    emit made(frame, thumbnail);
  }
}

void ThumbnailMaker::run() {
  std::unique_ptr<tindrel::FrameImage> cursor;
  unsigned cursorGeneration = 0;
  for (;;) {
    std::size_t frame = 0;
    unsigned generation = 0;
    unsigned requests = 0;
    QSize box;
    tindrel::ImageFile file;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
      if (stopping_)
        return;
      frame = pending_.front();
      pending_.pop_front();
      working_ = true;
      generation = generation_;
      requests = requests_;
      box = box_;
      file = file_;
    }
    if (!cursor || cursorGeneration != generation) {
      cursor = std::make_unique<tindrel::FrameImage>(file, kCursorCacheBytes);
      cursorGeneration = generation;
    }
    if (!walkTowards(*cursor, frame, requests)) {
      finishWish();
      continue;  // the view moved on; the canvases passed still serve its new wishes
    }
    cursor->selectActiveFrame(frame);
    QImage thumbnail = thumbnailOf(cursor->activeFrame(), box);
    QMetaObject::invokeMethod(
        this,
        [this, thumbnail = std::move(thumbnail), frame, generation] {
          {
            std::lock_guard<std::mutex> lock(mutex_);
            if (generation != generation_)
              return;  // made from a file no longer shown
          }
          ++madeCount_;
          emit made(frame, thumbnail);
        },
        Qt::QueuedConnection);
    finishWish();
  }
}

void ThumbnailMaker::finishWish() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    working_ = false;
  }
  changed_.notify_all();
}

void ThumbnailMaker::waitUntilIdle() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return stopping_ || (pending_.empty() && !working_); });
}

bool ThumbnailMaker::walkTowards(tindrel::FrameImage& cursor,
                                 std::size_t frame,
                                 unsigned requests) {
  std::size_t walked = 0;
  for (;;) {
    const std::size_t from = cursor.firstFrameComposedFor(frame);
    if (frame - from <= kWalkSlice || (walked != 0 && from < walked))
      return true;  // near enough, or the cursor kept no canvas on the way
    walked = from + kWalkSlice;
    cursor.selectActiveFrame(walked);
    cursor.activeFrame();  // composes it, and keeps the canvas the next slice starts from
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_ || requests != requests_)
      return false;
  }
}
