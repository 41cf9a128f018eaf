// The results panel of "Split Selected": a row per GIF of the run, filled from the work
// driver's reports, shown at the run's end; "Open Folder" goes through the dialogs and "Retry
// Failed" starts a split of the failed and stopped rows into the same folder.
#include <QAction>
#include <utility>

#include "app/Unit1.h"
#include "common/Dialogs.h"
#include "common/NativePath.h"

void TForm1::connectResults() {
  using tindrel::WorkDriver;
  connect(&work_, &WorkDriver::gifMissing, this, [this](const QString& path) {
    addResultRow(tindrel::missingResultRow(path, resultsDestination_));
  });
  connect(&work_, &WorkDriver::gifFinished, this, [this](const tindrel::GifSplitSummary& summary) {
    addResultRow(tindrel::resultRowOf(summary, resultsDestination_));
  });
  // Before the end message, which may be modal: the panel is up behind it.
  connect(&work_, &WorkDriver::splitFinished, this, &TForm1::showResults);
  connect(SplitResults1, &tindrel::SplitResultsPanel::openFolderRequested, this,
          [this](const QString& folder) { dialogs_.openFolder(folder); });
  connect(SplitResults1, &tindrel::SplitResultsPanel::retryRequested, this, &TForm1::retryFailed);
  // And the export's: its frames.json not written.
  connect(&work_, &WorkDriver::recordFailed, this, [this](const QString& path, const QString& why) {
    recordFailure_ = path + QStringLiteral(": ") + why;
  });
}

void TForm1::addResultRow(tindrel::SplitResultRow row) {
  resultRows_.push_back(std::move(row));
}

void TForm1::showResults(const tindrel::SplitRunSummary& summary) {
  // GIFs the run never reached: stopped by the cancel, or by what ended the run.
  QString why;
  if (!summary.cancelled && summary.firstFailure &&
      resultRows_.size() < std::size_t(resultPaths_.size()))
    why = QString::fromStdString(summary.firstFailure->result.reason());
  for (std::size_t k = resultRows_.size(); k < std::size_t(resultPaths_.size()); ++k)
    resultRows_.push_back(
        tindrel::stoppedResultRow(resultPaths_[int(k)], resultsDestination_, why));
  std::vector<tindrel::SplitResultRow> rows = std::exchange(resultRows_, {});
  if (!runBefore_.empty())
    rows = tindrel::updatedInPlace(std::exchange(runBefore_, {}), rows);
  SplitResults1->setRows(std::move(rows));
  updateCommandStates();
  if (closeWhenWorkEnds_)  // the window closes at the end of this run
    return;
  tellAtEnd([this] {
    SplitResults1->show();
    SplitResults1->raise();
  });
}

void TForm1::ShowResults1Click() {
  if (SplitResults1->rows().empty())
    return;
  SplitResults1->show();
  SplitResults1->raise();
  SplitResults1->activateWindow();
}

void TForm1::retryFailed(const QStringList& gifPaths) {
  if (refusedWhileBusy())
    return;
  std::vector<std::string> paths;
  for (const QString& path : gifPaths)
    paths.push_back(tindrel::nativePath(path));
  // Into the folder of the run the panel shows: a failed GIF's folder is split again in place.
  startSplitRun(std::move(paths), resultsDestination_, SplitResults1->rows());
}
