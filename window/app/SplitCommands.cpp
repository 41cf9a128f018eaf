// "Split Selected" and "Cancel Split": the engine's SplitRun, stepped by the window's work driver
// between the window's events; the driver's reports update the labels and end the run.
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <string>
#include <utility>
#include <vector>

#include "app/Unit1.h"
#include "common/Dialogs.h"
#include "common/NativePath.h"
#include "output/OutputMessages.h"
#include "tindrel/Engine.h"

void TForm1::connectWork() {
  using tindrel::WorkDriver;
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

  CancelRequested = false;
  splitFailures_.clear();
  // The last run's texts say nothing about this one.
  for (QLabel* stale : {Label2, lblSplitProgressFrameTips, lblSplitProgressGIFTips})
    stale->clear();
  const int rowCount = int(gifPaths.size());
  work_.startSplit(std::move(gifPaths), tindrel::nativePath(destination), encoderPool());
  splitGifsDone_ = 0;
  pbSplitProgressGIFs->setRange(0, rowCount);
  pbSplitProgressGIFs->setValue(0);
}

void TForm1::gifMissing(const QString& path) {
  lblSplitProgressGIFTips->setText(doesNotExistText(path));
  splitFailures_.append(doesNotExistText(path));
  pbSplitProgressGIFs->setValue(++splitGifsDone_);
}

void TForm1::SplitGif(const tindrel::GifStarted& gif, tindrel::FrameImage& shown) {
  lblSplitProgressGIFTips->setText(tindrel::gifProgressText(gif));
  // The window shows the GIF being split on a cursor of its own: a frame chosen in the preview
  // meanwhile never changes what the split writes.
  showImage(std::move(shown));
  lblSplitProgressFrameTips->setText(totalFramesText(gif.frameCount));
  showProgress(0, gif.frameCount);
  // Files are written last to first, so none can be written before every frame is composed
  // and encoded: the bar says busy until the first one is.
  if (gif.frameCount > 0)
    pbSplitProgressFrames->setRange(0, 0);
}

void TForm1::gifFinished(const tindrel::GifSplitSummary& summary) {
  pbSplitProgressGIFs->setValue(++splitGifsDone_);
  if (summary.result || summary.result.kind() == tindrel::ErrorKind::Cancelled)
    return;
  const QString failure = tindrel::failureText(summary.failurePath, summary.result.reason());
  lblSplitProgressGIFTips->setText(failure);
  splitFailures_.append(failure);
}

void TForm1::splitFinished(const tindrel::SplitRunSummary& summary) {
  if (closedAfterWork())
    return;
  const QStringList failures = std::exchange(splitFailures_, {});
  if (summary.cancelled)
    dialogs_.report(QStringLiteral("Split Cancel"), failures.join(QLatin1Char('\n')));
  else if (failures.isEmpty())
    dialogs_.information(QStringLiteral("Split Successfully"));
  else
    dialogs_.report(tindrel::incompleteRunText(failures, summary.gifCount),
                    failures.join(QLatin1Char('\n')));
}

bool TForm1::closedAfterWork() {
  if (!std::exchange(closeWhenWorkEnds_, false))
    return false;
  close();
  return true;
}

void TForm1::Button8Click() {
  if (!dialogs_.confirm(QStringLiteral("Cancel Split?")))
    return;
  CancelRequested = true;
  work_.cancel();  // the frames in flight still finish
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
  if (!dialogs_.confirm(question))
    return;
  // The work stops before its next frame, the frames being written finish, then the window closes.
  CancelRequested = true;
  closeWhenWorkEnds_ = true;
  work_.cancel();
}
