// "Split Selected" and "Cancel Split": the engine's SplitRun driven one step at a time on the
// window's thread, with pauses for the window's events between steps.
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QStringList>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/Engine.h"
#include "window/app/Dialogs.h"
#include "window/app/NativePath.h"
#include "window/app/Unit1.h"

namespace {

QString shownPath(const std::string& nativePath) {
  return QFile::decodeName(QByteArray::fromStdString(nativePath));
}

QString failureText(const std::string& path, const std::string& reason) {
  return shownPath(path) + QStringLiteral(": ") + QString::fromStdString(reason);
}

QString gifProgressText(const tindrel::GifStarted& gif) {
  return QStringLiteral("Split Progress:%1/%2   ").arg(gif.number).arg(gif.count) +
         shownPath(gif.gifPath);
}

QString frameProgressText(const tindrel::FramesFinished& frames) {
  return QStringLiteral("%1/%2Frame").arg(frames.finished).arg(frames.frameCount);
}

// The message that ends a run that was neither wholly written nor cancelled.
QString incompleteRunText(const tindrel::SplitRunSummary& summary) {
  QString text = QStringLiteral("Split finished: %1 of %2 GIFs could not be split completely.")
                     .arg(summary.failed)
                     .arg(summary.gifCount - summary.missing);
  if (const auto& first = summary.firstFailure)
    text += QLatin1Char(' ') + failureText(first->failurePath, first->result.reason());
  return text;
}

// Lets the window repaint, update its labels and take "Cancel Split". False when the window was
// destroyed meanwhile: then the caller must not touch it again.
bool letWindowEventsRun(TForm1* window) {
  const QPointer<TForm1> alive(window);
  QCoreApplication::processEvents();
  return !alive.isNull();
}

}  // namespace

void TForm1::Button5Click() {
  if (runningSplit_) {
    dialogs_.information(QStringLiteral("A split is already running."));
    return;
  }
  const std::vector<int> rows = selectedFileRows();
  if (rows.empty()) {
    dialogs_.information(QStringLiteral("please select item!"));
    return;
  }
  if (!dialogs_.confirm(QStringLiteral("Split selected item?")))
    return;
  // The rows selected now are the run; list edits during its pauses do not change it.
  std::vector<std::string> gifPaths;
  for (int row : selectedFileRows())
    gifPaths.push_back(tindrel::nativePath(filePathAt(row)));
  const QString destination = dialogs_.pickFolder();
  if (destination.isEmpty())
    return;

  CancelRequested = false;
  runningSplit_ =
      std::make_unique<tindrel::SplitRun>(std::move(gifPaths), tindrel::nativePath(destination),
                                          encoderPool(), tindrel::SplitOrder::LastToFirst);
  tindrel::SplitRun& run = *runningSplit_;
  while (!run.done()) {
    if (CancelRequested) {
      run.cancel();
      break;
    }
    if (!letWindowEventsRun(this))
      return;
    if (CancelRequested)
      continue;
    run.step();  // the next GIF: missing, or opened
    for (tindrel::SplitEvent& event : run.takeEvents()) {
      if (const auto* missing = std::get_if<tindrel::GifMissing>(&event)) {
        lblSplitProgressGIFTips->setText(doesNotExistText(shownPath(missing->gifPath)));
      } else if (const auto* started = std::get_if<tindrel::GifStarted>(&event)) {
        lblSplitProgressGIFTips->setText(gifProgressText(*started));
        const QPointer<TForm1> alive(this);
        SplitGif(run, *started);
        if (!alive)
          return;
      }
    }
  }
  const tindrel::SplitRunSummary summary = run.finish();
  runningSplit_.reset();

  if (closeWhenSplitEnds_) {
    closeWhenSplitEnds_ = false;
    close();
    return;
  }
  if (summary.complete + summary.missing == summary.gifCount)
    dialogs_.information(QStringLiteral("Split Successfully"));
  else if (summary.cancelled)
    dialogs_.information(QStringLiteral("Split Cancel"));
  else
    dialogs_.information(incompleteRunText(summary));
}

void TForm1::SplitGif(tindrel::SplitRun& run, const tindrel::GifStarted& gif) {
  // The window shows the GIF being split, on a cursor of its own: a frame chosen in the preview
  // meanwhile never changes what the split writes.
  showImage(tindrel::FrameImage(run.currentFile()));
  lblSplitProgressFrameTips->setText(totalFramesText(gif.frameCount));
  for (;;) {
    if (CancelRequested)
      run.cancel();  // before the next frame; the frames in flight still finish
    run.step();
    bool finished = false;
    for (tindrel::SplitEvent& event : run.takeEvents()) {
      if (const auto* frames = std::get_if<tindrel::FramesFinished>(&event)) {
        lblSplitProgressFrameTips->setText(frameProgressText(*frames));
      } else if (const auto* notWritten = std::get_if<tindrel::FrameNotWritten>(&event)) {
        lblSplitProgressGIFTips->setText(
            failureText(notWritten->failure.path, notWritten->failure.result.reason()));
      } else if (const auto* end = std::get_if<tindrel::GifFinished>(&event)) {
        const tindrel::GifSplitSummary& summary = end->summary;
        if (!summary.result && summary.result.kind() != tindrel::ErrorKind::Cancelled)
          lblSplitProgressGIFTips->setText(
              failureText(summary.failurePath, summary.result.reason()));
        finished = true;
      }
    }
    if (finished || !letWindowEventsRun(this))
      return;
  }
}

void TForm1::Button8Click() {
  if (dialogs_.confirm(QStringLiteral("Cancel Split?")))
    CancelRequested = true;
}

void TForm1::closeEvent(QCloseEvent* event) {
  if (!runningSplit_) {
    QWidget::closeEvent(event);
    return;
  }
  // The split stops before its next frame, waits for the frames being written, then closes.
  CancelRequested = true;
  closeWhenSplitEnds_ = true;
  event->ignore();
}
