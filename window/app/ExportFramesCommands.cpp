// "Export Frames…" (menu and Ctrl+E): the frames tindrel-split's --frames and --name choose,
// written straight into a folder through the work driver, as the save buttons write theirs,
// then frames.json when asked for: the folder then holds what tindrel-split writes into its
// Split- folder for the same choices.
#include <QFile>
#include <QFileInfo>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/Unit1.h"
#include "common/Dialogs.h"
#include "common/NativePath.h"
#include "output/OutputMessages.h"
#include "tindrel/Engine.h"

void TForm1::ExportFrames1Click() {
  if (refusedWhileBusy())
    return;
  if (FrameCount == 0) {
    dialogs_.information(QStringLiteral("There are no frames to export: no GIF is loaded."));
    return;
  }
  tindrel::ExportChoices proposed = exportChoices_;
  proposed.frameCount = FrameCount;
  proposed.selection.clear();
  for (int row : selectedFrameRows())
    proposed.selection.push_back(std::size_t(row));
  // First time: the frames chosen in the list when there are several, else all of them.
  if (!exportChoicesUsed_)
    proposed.which = proposed.selection.size() > 1 ? tindrel::ExportChoices::Which::Selection
                                                   : tindrel::ExportChoices::Which::All;
  if (proposed.which == tindrel::ExportChoices::Which::Selection && proposed.selection.empty())
    proposed.which = tindrel::ExportChoices::Which::All;

  const std::optional<tindrel::ExportChoices> chosen = dialogs_.askExportChoices(proposed);
  if (!chosen)
    return;
  tindrel::FramePlan plan;
  if (const QString problem = tindrel::planOf(*chosen, &plan); !problem.isEmpty()) {
    dialogs_.information(problem);
    return;
  }
  exportChoices_ = *chosen;
  exportChoicesUsed_ = true;

  const QString folder = QFileInfo(chosen->folder).absoluteFilePath();
  if (const tindrel::Result made = tindrel::makeOutputFolder(tindrel::nativePath(folder)); !made) {
    dialogs_.information(tindrel::failureText(tindrel::nativePath(folder), made.reason()));
    return;
  }
  const tindrel::FrameOrder picked = plan.frames.pick(FrameCount);
  tindrel::FrameOrder frames = picked;
  std::shared_ptr<const tindrel::DuplicateFrames> duplicates;
  const bool sheetOnly = plan.sheet.wanted && plan.sheet.only;
  if (plan.duplicates != tindrel::Duplicates::Keep || sheetOnly) {
    // As the split finds them before its first write (here on the window's thread: one walk).
    duplicates = std::make_shared<const tindrel::DuplicateFrames>(
        tindrel::findDuplicateFrames(CurrentImage.file(), picked, plan.duplicates));
    frames = duplicates->kept(picked);
  }
  if (sheetOnly)
    frames = tindrel::FrameOrder();
  std::vector<std::pair<std::size_t, QString>> namedFrames;
  namedFrames.reserve(frames.size());
  for (std::size_t k = 0; k < frames.size(); ++k)
    namedFrames.emplace_back(frames[k], tindrel::shownPath(plan.names.nameOf(frames[k])));
  const QString recordName = QString::fromLatin1(tindrel::framesRecordFileName());
  QStringList alsoReplaced;
  if (chosen->writeRecord)
    alsoReplaced.append(recordName);
  if (chosen->sheet)  // a single page; the pages of a larger sheet are not counted
    alsoReplaced << QStringLiteral("sheet.png") << QStringLiteral("sheet.json");
  std::optional<std::vector<tindrel::FrameTarget>> targets =
      targetsIn(folder, namedFrames, alsoReplaced);
  if (!targets)
    return;
  const std::string shown = tindrel::nativePath(shownGifPath_);
  const tindrel::ExportRecord files{
      tindrel::nativePath(folder),
      shown.empty() ? std::string("frames") : tindrel::OutputNamer::fileNameOf(shown), plan,
      duplicates};
  std::optional<tindrel::ExportRecord> record;
  if (chosen->writeRecord) {
    // An older record must never vouch for frames this export did not finish.
    QFile::remove(folder + QLatin1Char('/') + recordName);
    record = files;
  }
  startExport(std::move(*targets), std::move(record), files);
  exportFolder_ = folder;  // also when only the sheet goes there (no frame file names it)
}

void TForm1::addRecordToReport(const tindrel::WriteSummary& summary, tindrel::EndReport* report) {
  if (!std::exchange(exportRecord_, false))
    return;
  if (!recordFailure_.isEmpty()) {
    report->text += QStringLiteral("\nframes.json was not written: ") + recordFailure_;
    report->failures = std::exchange(recordFailure_, {});
  } else if (summary.written == summary.total && summary.failed == 0 && !summary.cancelled) {
    report->written.append(QString::fromLatin1(tindrel::framesRecordFileName()));
  }
}
