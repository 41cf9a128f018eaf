#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <vector>

#include "tindrel/GifSplitSummary.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace tindrel {

// One GIF of a split run as the results list it.
struct SplitResultRow {
  enum class Outcome { Done, CutShort, Failed, Stopped };

  QString gifPath;
  Outcome outcome = Outcome::Done;
  std::size_t framesWritten = 0;
  std::size_t frameCount = 0;
  QString folder;  // what "Open Folder" opens: the GIF's folder, else the run's
  QString reason;  // why it failed, stopped or is cut short

  // "Retry Failed" splits it again.
  bool retried() const { return outcome == Outcome::Failed || outcome == Outcome::Stopped; }
};

// The row of a GIF the split ended; `destination` is the run's folder.
SplitResultRow resultRowOf(const GifSplitSummary& summary, const QString& destination);
// A GIF that was not there, or one the run stopped before it (with why, when not a cancel).
SplitResultRow missingResultRow(const QString& gifPath, const QString& destination);
SplitResultRow stoppedResultRow(const QString& gifPath,
                                const QString& destination,
                                const QString& reason);
// "Done", "Cut short", "Failed", "Stopped".
QString outcomeText(SplitResultRow::Outcome outcome);

// The last split's results: one row per GIF of the run (its outcome, frames and folder or
// reason), "Open Folder" for the chosen row (a double-click does the same) and "Retry Failed"
// for the failed and stopped ones. Not modal: it stays open beside the window.
class SplitResultsPanel : public QDialog {
  Q_OBJECT

 public:
  explicit SplitResultsPanel(QWidget* parent = nullptr);

  void setRows(std::vector<SplitResultRow> rows);
  const std::vector<SplitResultRow>& rows() const { return rows_; }

 signals:
  void openFolderRequested(const QString& folder);
  void retryRequested(const QStringList& gifPaths);

 private:
  void openChosenFolder();
  void updateButtons();

  std::vector<SplitResultRow> rows_;
  QLabel* summary_;
  QTableWidget* table_;
  QPushButton* openFolder_;
  QPushButton* retry_;
};

}  // namespace tindrel
