#include "work/WorkDriver.h"

#include <memory>
#include <utility>
#include <variant>

#include "common/NativePath.h"

namespace tindrel {

WorkDriver::WorkDriver(QObject* parent) : QObject(parent) {}

WorkDriver::~WorkDriver() {
  // Reports still queued are dropped with this object; the work's own destructors wait for the
  // frames in flight.
  cancelRequested_ = true;
  shown();
  if (worker_.joinable())
    worker_.join();
}

void WorkDriver::cancel() {
  if (!busy())
    return;
  cancelRequested_ = true;
  shown();  // a paced frame's wait ends too
}

void WorkDriver::awaitWindow() {
  {
    std::lock_guard<std::mutex> lock(paceMutex_);
    frameShown_ = false;
  }
  post([this] { shown(); });  // after the reports already posted
  std::unique_lock<std::mutex> lock(paceMutex_);
  paceChanged_.wait(lock, [this] { return frameShown_ || cancelRequested_; });
}

void WorkDriver::shown() {
  {
    std::lock_guard<std::mutex> lock(paceMutex_);
    frameShown_ = true;
  }
  paceChanged_.notify_all();
}

void WorkDriver::post(std::function<void()> report) {
  QMetaObject::invokeMethod(this, std::move(report), Qt::QueuedConnection);
}

void WorkDriver::ended() {
  worker_.join();  // its last act was to post this
  kind_ = Kind::None;
  cancelRequested_ = false;
  emit busyChanged(false);
}

bool WorkDriver::startSplit(std::vector<std::string> gifPaths,
                            std::string destination,
                            EncoderPool& pool) {
  if (busy())
    return false;
  kind_ = Kind::Split;
  auto run = std::make_shared<SplitRun>(std::move(gifPaths), std::move(destination), pool);
  worker_ = std::thread([this, run] { runSplit(*run); });
  emit busyChanged(true);
  return true;
}

void WorkDriver::runSplit(SplitRun& run) {
  bool cancelled = false;
  while (!run.done()) {
    if (cancelRequested_ && !std::exchange(cancelled, true))
      run.cancel();
    run.step();
    std::vector<SplitEvent> events = run.takeEvents();
    for (SplitEvent& event : events) {
      if (auto* missing = std::get_if<GifMissing>(&event)) {
        post([this, path = shownPath(missing->gifPath)] { emit gifMissing(path); });
      } else if (auto* started = std::get_if<GifStarted>(&event)) {
        auto shown = std::make_shared<FrameImage>(run.currentFile());
        post([this, gif = std::move(*started), shown] { emit gifStarted(gif, *shown); });
      } else if (auto* frames = std::get_if<FramesFinished>(&event)) {
        post([this, finished = frames->finished, total = frames->frameCount] {
          emit progress(finished, total);
        });
      } else if (auto* notWritten = std::get_if<FrameNotWritten>(&event)) {
        post([this, failure = std::move(notWritten->failure)] { emit frameFailed(failure); });
      } else if (auto* end = std::get_if<GifFinished>(&event)) {
        post([this, summary = std::move(end->summary)] { emit gifFinished(summary); });
      }
    }
    if (lockstep_ && !events.empty())
      awaitWindow();
  }
  post([this, summary = run.finish()] {
    ended();
    emit splitFinished(summary);
  });
}

bool WorkDriver::startExport(const FrameImage& image,
                             std::vector<FrameTarget> targets,
                             EncoderPool& pool,
                             bool paced) {
  if (busy())
    return false;
  kind_ = Kind::Export;
  frameShown_ = true;
  std::vector<std::size_t> frames;
  frames.reserve(targets.size());
  for (const FrameTarget& target : targets)
    frames.push_back(target.frameIndex);
  auto writer = std::make_shared<FrameWriter>(image.file(), std::move(targets), pool);
  worker_ = std::thread(
      [this, writer, frames = std::move(frames), paced] { runExport(*writer, frames, paced); });
  emit busyChanged(true);
  return true;
}

void WorkDriver::runExport(FrameWriter& writer,
                           const std::vector<std::size_t>& frames,
                           bool paced) {
  std::size_t finishedShown = 0;
  // Posts what is new; true when there was something.
  const auto report = [&](WriteProgress progress) {
    const bool failures = !progress.newFailures.empty();
    for (FrameFailure& failure : progress.newFailures)
      post([this, failure = std::move(failure)] { emit frameFailed(failure); });
    if (progress.finished == finishedShown)
      return failures;
    finishedShown = progress.finished;
    post([this, finished = progress.finished, total = progress.total] {
      emit this->progress(finished, total);
    });
    return true;
  };
  while (!writer.done()) {
    if (cancelRequested_) {
      writer.cancel();
      break;
    }
    const std::size_t before = writer.submitted();
    writer.step();
    const bool handedOver = writer.submitted() > before;
    if (handedOver)
      post([this, frame = frames[before]] { emit frameSubmitted(frame); });
    const bool reported = report(writer.takeProgress());
    if ((paced && handedOver) || (lockstep_ && (handedOver || reported)))
      awaitWindow();
  }
  const WriteSummary summary = writer.finish();
  report(writer.takeProgress());
  post([this, summary] {
    ended();
    emit exportFinished(summary);
  });
}

}  // namespace tindrel
