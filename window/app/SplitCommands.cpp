// "Split Selected" and "Cancel Split": the engine's SplitRun, stepped by the window's work driver
// between the window's events; the driver's reports update the labels and end the run.
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/Unit1.h"
#include "common/Dialogs.h"
#include "common/NativePath.h"
#include "output/OutputMessages.h"
#include "tindrel/Engine.h"
#include "work/FileOpener.h"

void TForm1::connectWork() {
  using tindrel::WorkDriver;
  connect(&work_, &WorkDriver::busyChanged, this, [this](bool busy) {
    if (!busy)
      return;
    // Nothing of an earlier run's answers reaches this one.
    ++workRun_;
    closeWhenWorkEnds_ = false;
  });
  connect(&work_, &WorkDriver::gifMissing, this, &TForm1::gifMissing);
  connect(&work_, &WorkDriver::gifStarted, this, &TForm1::SplitGif);
  connect(&work_, &WorkDriver::gifFinished, this, &TForm1::gifFinished);
  connect(&work_, &WorkDriver::splitFinished, this, &TForm1::splitFinished);
  connect(&work_, &WorkDriver::frameSubmitted, this, &TForm1::frameSaved);
  connect(&work_, &WorkDriver::exportFinished, this, &TForm1::exportFinished);
  connect(&work_, &WorkDriver::progress, this, [this](std::size_t finished, std::size_t total) {
    if (work_.splitting())
      showBatchText(lblSplitProgressFrameTips, tindrel::frameProgressText(finished, total));
    showProgress(finished, total);
  });
  connect(&work_, &WorkDriver::frameFailed, this, [this](const tindrel::FrameFailure& failure) {
    if (work_.splitting())
      showBatchText(lblSplitProgressGIFTips,
                    tindrel::failureText(failure.path, failure.result.reason()));
  });
}

bool TForm1::refusedWhileBusy() {
  if (!work_.busy())
    return false;
  dialogs_.information(work_.splitting() ? QStringLiteral("A split is already running.")
                                         : QStringLiteral("A save is already running."));
  return true;
}

void TForm1::Button5Click() {
  if (refusedWhileBusy())
    return;
  if (confirmedFileRows(QStringLiteral("Split selected item?")).empty())
    return;
  // The rows selected now are the run; list edits while it runs do not change it.
  std::vector<std::string> gifPaths;
  for (int row : selectedFileRows())
    gifPaths.push_back(tindrel::nativePath(filePathAt(row)));
  const QString destination = dialogs_.pickFolder();
  if (destination.isEmpty())
    return;
  startSplitRun(std::move(gifPaths), destination);
}

void TForm1::startSplitRun(std::vector<std::string> gifPaths,
                           const QString& destination,
                           std::vector<tindrel::SplitResultRow> runBefore) {
  resultRows_.clear();
  runBefore_ = std::move(runBefore);
  resultPaths_.clear();
  for (const std::string& path : gifPaths)
    resultPaths_.append(tindrel::shownPath(path));
  resultsDestination_ = destination;
  splitWritten_.clear();
  splitDestination_ = destination;
  // The last run's texts say nothing about this one.
  for (QLabel* stale : {Label2, lblSplitProgressFrameTips, lblSplitProgressGIFTips})
    showBatchText(stale, {});
  const int rowCount = int(gifPaths.size());
  tindrel::BatchOptions options;
  options.order = tindrel::SplitOrder::LastToFirst;  // the window's order
  work_.startSplit(
      tindrel::planBatch(gifPaths, tindrel::nativePath(destination), std::move(options)),
      encoderPool());
  splitGifsDone_ = 0;
  pbSplitProgressGIFs->setRange(0, rowCount);
  pbSplitProgressGIFs->setValue(0);
}

void TForm1::gifMissing(const QString& path) {
  showBatchText(lblSplitProgressGIFTips, doesNotExistText(path));
  pbSplitProgressGIFs->setValue(++splitGifsDone_);
}

void TForm1::SplitGif(const tindrel::GifStarted& gif, const tindrel::ImageFile& file) {
  showBatchText(lblSplitProgressGIFTips, tindrel::gifProgressText(gif));
  // The window shows the GIF being split on a cursor of its own: a frame chosen in the preview
  // meanwhile never changes what the split writes.
  shownGifPath_ = tindrel::shownPath(gif.gifPath);
  // A file a click is still opening would replace the split's GIF: the later news wins.
  if (const std::optional<QString> asked = Opener1->opening()) {
    showOpening(*asked, false);
    Opener1->forget();
  }
  showImage(tindrel::FrameImage(file));
  showBatchText(lblSplitProgressFrameTips, totalFramesText(gif.frameCount));
  showProgress(0, gif.frameCount);
  // Files are written last to first, so none can be written before every frame is composed
  // and encoded: the bar says busy until the first one is.
  if (gif.frameCount > 0)
    pbSplitProgressFrames->setRange(0, 0);
}

void TForm1::gifFinished(const tindrel::GifSplitSummary& summary) {
  pbSplitProgressGIFs->setValue(++splitGifsDone_);
  if (summary.frames.written > 0)
    splitWritten_.append(tindrel::writtenFilesText(tindrel::shownPath(summary.folder),
                                                   summary.frames.written, summary.frames.total));
  if (summary.result || summary.result.kind() == tindrel::ErrorKind::Cancelled)
    return;
  showBatchText(lblSplitProgressGIFTips,
                tindrel::failureText(summary.failurePath, summary.result.reason()));
}

void TForm1::splitFinished(const tindrel::SplitRunSummary& summary) {
  // Told from the rows the results panel holds (showResults came first), so the message and
  // the panel count alike and name the same files.
  const std::vector<tindrel::SplitResultRow>& rows = SplitResults1->rows();
  tindrel::EndReport report;
  report.failures = tindrel::problemLines(rows).join(QLatin1Char('\n'));
  report.folder = splitDestination_;
  report.written = std::exchange(splitWritten_, {});
  if (closedAfterWork())
    return;
  report.text = summary.cancelled ? QStringLiteral("Split Cancel") : tindrel::runEndText(rows);
  tellAtEnd([this, report] { dialogs_.endMessage(report); });
}

bool TForm1::closedAfterWork() {
  if (!std::exchange(closeWhenWorkEnds_, false))
    return false;
  if (quitAfterWork_)
    std::exchange(quitAfterWork_, {})();
  else
    close();
  return true;
}

void TForm1::tellAtEnd(std::function<void()> message) {
  // A question about this work is open: it closes, and the end message follows it, never on
  // top of it.
  if (questionsOpen_ > 0) {
    heldAtEnd_.push_back(std::move(message));
    dialogs_.closeQuestion();
  } else {
    message();
  }
}

bool TForm1::askAboutRunningWork(const QString& question) {
  const unsigned run = workRun_;
  ++questionsOpen_;
  const bool yes = dialogs_.confirm(question);
  --questionsOpen_;
  // The answer acts on what is true now: work that ended meanwhile is not stopped again, and
  // a Yes never reaches a later run.
  return yes && work_.busy() && run == workRun_;
}

void TForm1::showHeldEndMessage() {
  if (questionsOpen_ > 0)
    return;
  for (const std::function<void()>& held : std::exchange(heldAtEnd_, {}))
    held();
}

void TForm1::Button8Click() {
  if (askAboutRunningWork(QStringLiteral("Cancel Split?")))
    work_.cancel();  // the frames in flight still finish
  showHeldEndMessage();
}

void TForm1::stopWorkThen(std::function<void()> quit) {
  if (!work_.busy()) {
    quit();
    return;
  }
  quitAfterWork_ = std::move(quit);
  closeWhenWorkEnds_ = true;
  work_.cancel();
}

void TForm1::closeEvent(QCloseEvent* event) {
  if (!work_.busy()) {
    QWidget::closeEvent(event);
    return;
  }
  event->ignore();
  const QString question = work_.splitting()
                               ? QStringLiteral("A split is running. Stop it and quit?")
                               : QStringLiteral("A save is running. Stop it and quit?");
  const unsigned run = workRun_;
  ++questionsOpen_;
  const bool quit = dialogs_.confirm(question);
  --questionsOpen_;
  if (!quit) {
    showHeldEndMessage();
    return;
  }
  if (work_.busy() && run == workRun_) {
    // The work stops before its next frame, the frames being written finish, then the window
    // closes.
    closeWhenWorkEnds_ = true;
    work_.cancel();
    return;
  }
  // The work ended while the user was asked: quit now, without its end message or results.
  heldAtEnd_.clear();
  QWidget::closeEvent(event);
  event->accept();
}
