#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <vector>

#include "output/SplitRunRows.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace tindrel {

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
