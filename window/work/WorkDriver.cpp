#include "work/WorkDriver.h"

#include <memory>
#include <utility>
#include <variant>

#include "common/NativePath.h"
#include "work/BackgroundPriority.h"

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
  ++unhandled_;
  QMetaObject::invokeMethod(
      this,
      [this, report = std::move(report)] {
        --unhandled_;
        report();
      },
      Qt::QueuedConnection);
}

void WorkDriver::ended() {
  worker_.join();  // its last act was to post this
  kind_ = Kind::None;
  cancelRequested_ = false;
  emit busyChanged(false);
}

bool WorkDriver::startSplit(BatchPlan plan, EncoderPool& pool) {
  if (busy())
    return false;
  kind_ = Kind::Split;
  auto run = std::make_shared<SplitRun>(std::move(plan).start(pool));
  run->setFilesInEvents(true);  // each GIF is shown while it is split
  worker_ = std::thread([this, run] {
    yieldToWindowThread();
    runGuarded([&] { runSplit(*run); });
  });
  emit busyChanged(true);
  return true;
}

// What only shows where the run is (a GIF started, frames done) is posted only while the window
// keeps up: else the latest of each waits, and older ones are dropped, so that a window slower
// than the run (10,000 small GIFs) is at most a moment behind it instead of working through a
// queue of stale reports after the files are all written. What the window must count or tell
// (a GIF missing or finished, a frame not written) is always posted.
void WorkDriver::runGuarded(const std::function<void()>& work) {
  std::string why;
  try {
    work();
    return;
  } catch (const std::bad_alloc&) {
    why = "not enough memory";
  } catch (const std::exception& error) {
    why = error.what();
  } catch (...) {
    why = "an unknown error";
  }
  const Result failed =
      Result::failure(ErrorKind::WriteFailed, "stopped by an internal error: " + why);
  if (kind_ == Kind::Split) {
    SplitRunSummary summary;
    summary.failed = 1;
    summary.firstFailure.emplace();
    summary.firstFailure->result = failed;
    post([this, summary] {
      ended();
      emit splitFinished(summary);
    });
  } else {
    WriteSummary summary;
    summary.failed = 1;
    summary.firstFailure = FrameFailure{0, std::string(), failed};
    post([this, summary] {
      ended();
      emit exportFinished(summary);
    });
  }
}

void WorkDriver::runSplit(SplitRun& run) {
  bool cancelled = false;
  std::function<void()> pendingStart;
  std::function<void()> pendingProgress;
  const auto flushIfCaughtUp = [&] {
    if (unhandled_ != 0 && !lockstep_)  // in lockstep every report is the window's at once
      return;
    if (pendingStart)
      post(std::exchange(pendingStart, {}));
    if (pendingProgress)
      post(std::exchange(pendingProgress, {}));
  };
  // Cancel Split also ends a wait for another process's split of the same GIF.
  run.setStopCheck([this] { return cancelRequested_.load(); });
  while (!run.done()) {
    if (cancelRequested_ && !std::exchange(cancelled, true))
      run.cancel();
    run.step();
    std::vector<SplitEvent> events = run.takeEvents();
    for (SplitEvent& event : events) {
      if (auto* missing = std::get_if<GifMissing>(&event)) {
        post([this, path = shownPath(missing->gifPath)] { emit gifMissing(path); });
      } else if (auto* started = std::get_if<GifStarted>(&event)) {
        pendingProgress = {};
        pendingStart = [this, gif = std::move(*started)] { emit gifStarted(gif, gif.file); };
      } else if (auto* frames = std::get_if<FramesFinished>(&event)) {
        pendingProgress = [this, finished = frames->finished, total = frames->frameCount] {
          emit progress(finished, total);
        };
      } else if (auto* notWritten = std::get_if<FrameNotWritten>(&event)) {
        post([this, failure = std::move(notWritten->failure)] { emit frameFailed(failure); });
      } else if (auto* end = std::get_if<GifFinished>(&event)) {
        // The GIF is done: where it was no longer matters, unless it is the window's next news.
        flushIfCaughtUp();
        pendingStart = {};
        pendingProgress = {};
        post([this, summary = std::move(end->summary)] { emit gifFinished(summary); });
      }
      flushIfCaughtUp();
    }
    flushIfCaughtUp();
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
                             bool paced,
                             std::optional<ExportRecord> record,
                             std::optional<ExportRecord> files) {
  if (busy())
    return false;
  kind_ = Kind::Export;
  frameShown_ = true;
  std::vector<std::size_t> frames;
  frames.reserve(targets.size());
  for (const FrameTarget& target : targets)
    frames.push_back(target.frameIndex);
  auto writer = std::make_shared<FrameWriter>(image.file(), std::move(targets), pool);
  if (record)
    writer->hashPixels();  // frames.json lists them
  if (files)
    writer->setEncoding(files->plan.encoding);
  worker_ = std::thread([this, writer, frames = std::move(frames), paced, file = image.file(),
                         record = std::move(record), files = std::move(files)] {
    yieldToWindowThread();
    runGuarded([&] { runExport(*writer, frames, paced, file, record, files); });
  });
  emit busyChanged(true);
  return true;
}

void WorkDriver::runExport(FrameWriter& writer,
                           const std::vector<std::size_t>& frames,
                           bool paced,
                           const ImageFile& file,
                           const std::optional<ExportRecord>& record,
                           const std::optional<ExportRecord>& files) {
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
  const bool allWritten = summary.written == summary.total && summary.failed == 0 &&
                          !summary.cancelled && !summary.readFailure;
  bool sheetWritten = true;
  std::vector<std::string> pageOf;  // the sheet alone: the page of each frame's picture
  if (files && files->plan.sheet.wanted && allWritten) {
    // The sheet of the frames written, as tindrel-split --sheet writes it beside them.
    std::size_t pages = 0;
    const Result sheet =
        writeSheetFiles(file, files->plan, files->plan.frames.pick(file.frameCount()),
                        files->duplicates ? &files->duplicates->keeper : nullptr, files->sourceName,
                        files->folder, &pageOf, &pages);
    sheetWritten = sheet.ok();
    if (!sheetWritten)
      post([this, path = shownPath(OutputNamer::join(files->folder, "sheet.png")),
            reason = shownPath(sheet.reason())] { emit recordFailed(path, reason); });
  }
  // As a split: the record is the folder's last file, and only for frames all written.
  if (record && allWritten && sheetWritten) {
    const Result written =
        writeFramesRecordFor(file, record->sourceName, record->plan, summary.facts.get(),
                             record->folder, record->duplicates.get(), pageOf);
    if (!written)
      post([this, path = shownPath(OutputNamer::join(record->folder, framesRecordFileName())),
            reason = shownPath(written.reason())] { emit recordFailed(path, reason); });
  }
  post([this, summary] {
    ended();
    emit exportFinished(summary);
  });
}

}  // namespace tindrel
