#include "window/work/WorkDriver.h"

#include <QElapsedTimer>
#include <utility>
#include <variant>

#include "window/app/NativePath.h"

namespace tindrel {
namespace {

// Work done per pass of the event loop: short enough that the window answers well within a
// frame or two of the screen, long enough that the timer's own cost stays small.
constexpr qint64 kSliceNs = 12'000'000;

}  // namespace

WorkDriver::WorkDriver(QObject* parent) : QObject(parent) {
  timer_.setInterval(0);
  connect(&timer_, &QTimer::timeout, this, &WorkDriver::stepForAWhile);
}

WorkDriver::~WorkDriver() {
  // The run's and the writer's own destructors wait for the frames in flight.
  cancel();
}

bool WorkDriver::startSplit(std::vector<std::string> gifPaths,
                            std::string destination,
                            EncoderPool& pool) {
  if (busy())
    return false;
  split_ = std::make_unique<SplitRun>(std::move(gifPaths), std::move(destination), pool);
  timer_.start();
  return true;
}

bool WorkDriver::startExport(const FrameImage& image,
                             std::vector<FrameTarget> targets,
                             EncoderPool& pool) {
  if (busy())
    return false;
  exportFrames_.clear();
  for (const FrameTarget& target : targets)
    exportFrames_.push_back(target.frameIndex);
  exportReported_ = 0;
  export_ = std::make_unique<FrameWriter>(image.independentCursor(), std::move(targets), pool);
  timer_.start();
  return true;
}

void WorkDriver::cancel() {
  if (split_)
    split_->cancel();
  if (export_)
    export_->cancel();
}

void WorkDriver::stepForAWhile() {
  QElapsedTimer slice;
  slice.start();
  // A receiver of the signals may cancel, or finish the work and start the next, so the state
  // is looked at again after every step.
  while (busy() && slice.nsecsElapsed() < kSliceNs) {
    if (split_) {
      if (stepSplit())
        break;
    } else {
      stepExport();
    }
  }
  if (!busy())
    timer_.stop();
}

bool WorkDriver::stepSplit() {
  if (split_->done()) {
    const SplitRunSummary summary = split_->finish();
    split_.reset();
    emit splitFinished(summary);
    return true;
  }
  split_->step();
  bool gifChanged = false;
  for (SplitEvent& event : split_->takeEvents()) {
    if (const auto* missing = std::get_if<GifMissing>(&event)) {
      emit gifMissing(shownPath(missing->gifPath));
      gifChanged = true;
    } else if (const auto* started = std::get_if<GifStarted>(&event)) {
      emit gifStarted(*started, *split_->currentImage());
      gifChanged = true;
    } else if (const auto* frames = std::get_if<FramesFinished>(&event)) {
      emit progress(frames->finished, frames->frameCount);
    } else if (const auto* notWritten = std::get_if<FrameNotWritten>(&event)) {
      emit frameFailed(notWritten->failure);
    } else if (const auto* end = std::get_if<GifFinished>(&event)) {
      emit gifFinished(end->summary);
      gifChanged = true;
    }
  }
  return gifChanged;
}

void WorkDriver::stepExport() {
  if (export_->done()) {
    const WriteSummary summary = export_->finish();
    reportExportProgress();
    export_.reset();
    emit exportFinished(summary);
    return;
  }
  const std::size_t before = export_->submitted();
  export_->step();
  if (export_->submitted() > before)
    emit frameSubmitted(exportFrames_[before]);
  reportExportProgress();
}

void WorkDriver::reportExportProgress() {
  WriteProgress progress = export_->takeProgress();
  for (const FrameFailure& failure : progress.newFailures)
    emit frameFailed(failure);
  if (progress.finished != exportReported_) {
    exportReported_ = progress.finished;
    emit this->progress(progress.finished, progress.total);
  }
}

}  // namespace tindrel
