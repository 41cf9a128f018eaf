// "Split Selected" and "Cancel Split": the engine's SplitRun, stepped by the window's work driver
// between the window's events; the driver's reports update the labels and end the run.
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/Unit1.h"
#include "common/Dialogs.h"
#include "common/NativePath.h"
#include "frames/FrameTiming.h"
#include "output/OutputMessages.h"
#include "tindrel/Engine.h"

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
      lblSplitProgressFrameTips->setText(tindrel::frameProgressText(finished, total));
    showProgress(finished, total);
  });
  connect(&work_, &WorkDriver::frameFailed, this, [this](const tindrel::FrameFailure& failure) {
    if (work_.splitting())
      lblSplitProgressGIFTips->setText(tindrel::failureText(failure.path, failure.result.reason()));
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

void TForm1::startSplitRun(std::vector<std::string> gifPaths, const QString& destination) {
  resultRows_.clear();
  resultPaths_.clear();
  for (const std::string& path : gifPaths)
    resultPaths_.append(tindrel::shownPath(path));
  resultsDestination_ = destination;
  splitFailures_.clear();
  splitWritten_.clear();
  splitCuts_.clear();
  splitDestination_ = destination;
  // The last run's texts say nothing about this one.
  for (QLabel* stale : {Label2, lblSplitProgressFrameTips, lblSplitProgressGIFTips})
    stale->clear();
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
  lblSplitProgressGIFTips->setText(doesNotExistText(path));
  splitFailures_.append(doesNotExistText(path));
  pbSplitProgressGIFs->setValue(++splitGifsDone_);
}

void TForm1::SplitGif(const tindrel::GifStarted& gif, const tindrel::ImageFile& file) {
  lblSplitProgressGIFTips->setText(tindrel::gifProgressText(gif));
  // The window shows the GIF being split on a cursor of its own: a frame chosen in the preview
  // meanwhile never changes what the split writes.
  shownGifPath_ = tindrel::shownPath(gif.gifPath);
  showImage(tindrel::FrameImage(file));
  lblSplitProgressFrameTips->setText(totalFramesText(gif.frameCount));
  if (endsEarly_)
    splitCuts_.append(tindrel::shownPath(gif.gifPath) + QStringLiteral(": ") +
                      tindrel::endsEarlyText(gif.frameCount));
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
  const QString failure = tindrel::failureText(summary.failurePath, summary.result.reason());
  lblSplitProgressGIFTips->setText(failure);
  splitFailures_.append(failure);
}

void TForm1::splitFinished(const tindrel::SplitRunSummary& summary) {
  tindrel::EndReport report;
  report.failures = std::exchange(splitFailures_, {}).join(QLatin1Char('\n'));
  report.folder = splitDestination_;
  report.written = std::exchange(splitWritten_, {});
  const QStringList cuts = std::exchange(splitCuts_, {});
  if (closedAfterWork())
    return;
  if (summary.cancelled)
    report.text = QStringLiteral("Split Cancel");
  else if (report.failures.isEmpty())
    report.text = QStringLiteral("Split Successfully");
  else
    report.text =
        tindrel::incompleteRunText(report.failures.split(QLatin1Char('\n')), summary.gifCount);
  // A cut GIF is split as far as it goes; the message says it was not whole.
  if (!cuts.isEmpty())
    report.text += QLatin1Char('\n') + cuts.join(QLatin1Char('\n'));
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
  // A question about this work is open: its end message waits for the answer, never on top.
  if (questionsOpen_ > 0)
    heldAtEnd_.push_back(std::move(message));
  else
    message();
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
