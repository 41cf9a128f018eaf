// "Save Selected Frames" and "Save All Frames": frames of CurrentImage as PNG files. Every file
// goes through the engine's FrameWriter, stepped by the window's work driver, and the window's
// encoder pool, so each save is atomic, large exports encode on all cores and the window keeps
// taking its events.
#include <QApplication>
#include <QFileInfo>
#include <QProgressBar>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/Unit1.h"
#include "common/Dialogs.h"
#include "common/NativePath.h"
#include "frames/PreviewCanvas.h"
#include "output/OutputMessages.h"
#include "tindrel/Engine.h"

namespace {

// The file is PNG whatever was typed: "shot" and "shot.jpg" become "shot.png" and
// "shot.jpg.png", so no viewer is misled by the name.
QString withPngSuffix(const QString& path) {
  return QFileInfo(path).suffix().compare(QStringLiteral("png"), Qt::CaseInsensitive) == 0
             ? path
             : path + QStringLiteral(".png");
}

QString replaceQuestion(std::size_t existing, const QString& folder) {
  return existing == 1 ? QStringLiteral("1 file in %1 will be replaced. Replace it?").arg(folder)
                       : QStringLiteral("%1 files in %2 will be replaced. Replace them?")
                             .arg(existing)
                             .arg(folder);
}

}  // namespace

std::optional<std::vector<tindrel::FrameTarget>> TForm1::pickFolderTargets(
    const std::vector<std::pair<std::size_t, QString>>& namedFrames) {
  const QString folder = dialogs_.pickFolder();
  if (folder.isEmpty())
    return std::nullopt;
  return targetsIn(folder, namedFrames);
}

std::optional<std::vector<tindrel::FrameTarget>> TForm1::targetsIn(
    const QString& folder,
    const std::vector<std::pair<std::size_t, QString>>& namedFrames,
    const QStringList& alsoReplaced) {
  const std::string destination = tindrel::nativePath(folder);
  std::vector<tindrel::FrameTarget> targets;
  targets.reserve(namedFrames.size());
  std::size_t existing = 0;
  for (const auto& [frame, name] : namedFrames) {
    targets.push_back({frame, tindrel::OutputNamer::join(destination, tindrel::nativePath(name))});
    existing += QFileInfo(folder + QLatin1Char('/') + name).isFile() ? 1 : 0;
  }
  for (const QString& name : alsoReplaced)
    existing += QFileInfo(folder + QLatin1Char('/') + name).isFile() ? 1 : 0;
  if (existing > 0 && !dialogs_.confirm(replaceQuestion(existing, folder)))
    return std::nullopt;
  return targets;
}

void TForm1::startExport(std::vector<tindrel::FrameTarget> targets,
                         std::optional<tindrel::ExportRecord> record,
                         std::optional<tindrel::ExportRecord> files) {
  const std::size_t total = targets.size();
  exportNames_.clear();
  for (const tindrel::FrameTarget& target : targets)
    exportNames_.append(QFileInfo(tindrel::shownPath(target.path)).fileName());
  exportFolder_ =
      total > 0 ? QFileInfo(tindrel::shownPath(targets.front().path)).absolutePath() : QString();
  exportRecord_ = record.has_value();
  recordFailure_.clear();
  work_.startExport(CurrentImage, std::move(targets), encoderPool(),
                    saveShows_ == SaveShows::EachFrame, std::move(record), std::move(files));
  showProgress(0, total);
}

void TForm1::btnCancelSaveClick() {
  // The frames in flight still finish; the message says how many were written.
  if (askAboutRunningWork(QStringLiteral("Cancel Save?")))
    work_.cancel();
  showHeldEndMessage();
}

void TForm1::Button2Click() {
  if (refusedWhileBusy())
    return;
  const std::vector<int> rows = selectedFrameRows();
  if (rows.empty()) {
    dialogs_.information(QStringLiteral("please select one frame"));
    return;
  }

  if (rows.size() == 1) {
    saveShownFrameAs();
    return;
  }

  std::vector<std::pair<std::size_t, QString>> namedFrames;
  for (int row : rows)  // the item's text keeps its blanks: ' 3 ' is written as ' 3 .png'
    namedFrames.emplace_back(std::size_t(row), frameItemText(row) + QStringLiteral(".png"));
  std::optional<std::vector<tindrel::FrameTarget>> targets = pickFolderTargets(namedFrames);
  if (!targets)
    return;
  saveShows_ = SaveShows::EachFrame;  // each chosen frame is shown while it is saved
  startExport(std::move(*targets));
}

void TForm1::saveShownFrameAs() {
  if (FrameCount == 0 || refusedWhileBusy())
    return;
  const std::size_t frame = shown_->index();
  const QString stem = shownGifPath_.isEmpty() ? QStringLiteral("frame")
                                               : QFileInfo(shownGifPath_).completeBaseName();
  const QString chosen = dialogs_.savePngFile(QStringLiteral("%1-%2.png").arg(stem).arg(frame + 1));
  if (chosen.isEmpty())
    return;
  // The save dialog has asked before replacing the file it named, not one named here.
  const QString path = withPngSuffix(chosen);
  if (path != chosen && fileExists(path) &&
      !dialogs_.confirm(QStringLiteral("%1 already exists. Replace it?").arg(path)))
    return;
  startExport({{frame, tindrel::nativePath(path)}});
}

void TForm1::frameSaved(std::size_t frameIndex) {
  if (saveShows_ != SaveShows::EachFrame)
    return;
  // Shown as it is written, here and at once: the status line and the list's current item go
  // with it, so the last frame saved is the one shown, named and copied afterwards.
  showFrame(frameIndex, ShownFrame::Where::Here);
  markShownInList();
  Panel2->repaint();
}

void TForm1::Button3Click() {
  if (refusedWhileBusy())
    return;
  if (FrameCount == 0) {
    dialogs_.information(QStringLiteral("There are no frames to save: no GIF is loaded."));
    return;
  }
  std::vector<std::pair<std::size_t, QString>> namedFrames;
  for (std::size_t k = 1; k <= FrameCount; ++k)
    namedFrames.emplace_back(k - 1, QStringLiteral("%1.png").arg(k));
  std::optional<std::vector<tindrel::FrameTarget>> targets = pickFolderTargets(namedFrames);
  if (!targets)
    return;
  // Busy, not wait: the window still takes clicks, "Cancel Save" among them.
  QApplication::setOverrideCursor(Qt::BusyCursor);
  saveShows_ = SaveShows::BusyCursor;
  startExport(std::move(*targets));
}

void TForm1::exportFinished(const tindrel::WriteSummary& summary) {
  // The shown frame stays what it was: the save wrote from a cursor of its own.
  if (std::exchange(saveShows_, SaveShows::Nothing) == SaveShows::BusyCursor)
    QApplication::restoreOverrideCursor();
  if (closedAfterWork())
    return;
  tindrel::EndReport report;
  report.text = tindrel::exportMessage(summary);
  report.folder = exportFolder_;
  if (summary.written > 0)
    report.written.append(tindrel::namesText(exportNames_, summary.written, summary.total));
  addRecordToReport(summary, &report);
  tellAtEnd([this, report] { dialogs_.endMessage(report); });
}
