/*
 * Turns the engine's per-GIF summaries into rows and shows them in a table with folder and retry
 * buttons. The row builders settle outcome, folder and reason; setRows keeps the rows and fills
 * the table from them in the same order, so a table row number is also an index into rows_. The
 * buttons and double-clicks read rows_ rather than the cells, and the panel passes requests on by
 * emitting signals with a folder or a list of GIF paths.
 */
#include "output/SplitResultsPanel.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "common/NativePath.h"
#include "frames/FrameTiming.h"
#include "output/OutputMessages.h"

namespace tindrel {
namespace {

// The order must match the header labels and the cells array in setRows; kColumns, being last, is
// the column count.
enum Column { kGif, kOutcome, kFrames, kWhere, kColumns };

// Looks at the disk when the row is built: a GIF whose folder is unnamed or not there gets the
// run's folder. A folder removed later is not noticed.
QString folderOrRun(const QString& folder, const QString& destination) {
  return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : destination;
}

}  // namespace

SplitResultRow resultRowOf(const GifSplitSummary& summary, const QString& destination) {
  SplitResultRow row;
  row.gifPath = shownPath(summary.gifPath);
  row.framesWritten = summary.frames.written;
  row.frameCount = summary.frameCount;
  row.folder = folderOrRun(shownPath(summary.folder), destination);
  // A cancelled GIF also has a failed result, so it is tested before the general failure, or it
  // would be listed as Failed. A summary that matches no branch keeps the default Done and an
  // empty reason.
  if (summary.result.kind() == ErrorKind::Cancelled && !summary.result) {
    row.outcome = SplitResultRow::Outcome::Stopped;
    row.reason = QStringLiteral("stopped by Cancel Split");
  } else if (!summary.result) {
    row.outcome = SplitResultRow::Outcome::Failed;
    row.reason = failureText(summary.failurePath, summary.result.reason());
  } else if (summary.endsEarly) {
    row.outcome = SplitResultRow::Outcome::CutShort;
    row.reason = endsEarlyText(summary.frameCount);
  }
  return row;
}

// Both frame counts stay at zero, which setRows shows as an empty Frames cell rather than "0/0".
SplitResultRow missingResultRow(const QString& gifPath, const QString& destination) {
  SplitResultRow row;
  row.gifPath = gifPath;
  row.outcome = SplitResultRow::Outcome::Failed;
  row.folder = destination;
  row.reason = gifPath + QStringLiteral(" does not exist");
  return row;
}

SplitResultRow stoppedResultRow(const QString& gifPath,
                                const QString& destination,
                                const QString& reason) {
  SplitResultRow row;
  row.gifPath = gifPath;
  row.outcome = SplitResultRow::Outcome::Stopped;
  row.folder = destination;
  row.reason = reason.isEmpty() ? QStringLiteral("not started: the split was cancelled") : reason;
  return row;
}

// There is no default case, so a compiler that checks enum switches can point out an outcome added
// without a text.
QString outcomeText(SplitResultRow::Outcome outcome) {
  switch (outcome) {
    case SplitResultRow::Outcome::Done:
      return QStringLiteral("Done");
    case SplitResultRow::Outcome::CutShort:
      return QStringLiteral("Cut short");
    case SplitResultRow::Outcome::Failed:
      return QStringLiteral("Failed");
    case SplitResultRow::Outcome::Stopped:
      return QStringLiteral("Stopped");
  }
  return {};
}

SplitResultsPanel::SplitResultsPanel(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("SplitResults1"));
  setWindowTitle(QStringLiteral("Split Results"));
  setModal(false);
  resize(640, 300);
  summary_ = new QLabel(this);
  summary_->setObjectName(QStringLiteral("resultsSummary"));
  summary_->setAlignment(Qt::AlignCenter);  // as every label of the window
  table_ = new QTableWidget(0, kColumns, this);
  table_->setObjectName(QStringLiteral("resultsTable"));
  table_->setHorizontalHeaderLabels({QStringLiteral("GIF"), QStringLiteral("Result"),
                                     QStringLiteral("Frames"), QStringLiteral("Folder / reason")});
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  table_->verticalHeader()->hide();
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setTextElideMode(Qt::ElideMiddle);
  table_->setWordWrap(false);
  auto* buttons = new QDialogButtonBox(this);
  openFolder_ = buttons->addButton(QStringLiteral("&Open Folder"), QDialogButtonBox::ActionRole);
  openFolder_->setObjectName(QStringLiteral("resultsOpenFolder"));
  retry_ = buttons->addButton(QStringLiteral("&Retry Failed"), QDialogButtonBox::ActionRole);
  retry_->setObjectName(QStringLiteral("resultsRetryFailed"));
  QPushButton* closeButton = buttons->addButton(QDialogButtonBox::Close);
  closeButton->setObjectName(QStringLiteral("resultsClose"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(summary_);
  layout->addWidget(table_, 1);
  layout->addWidget(buttons);

  connect(table_, &QTableWidget::cellDoubleClicked, this, &SplitResultsPanel::openChosenFolder);
  connect(table_, &QTableWidget::itemSelectionChanged, this, &SplitResultsPanel::updateButtons);
  connect(openFolder_, &QPushButton::clicked, this, &SplitResultsPanel::openChosenFolder);
  // The paths are gathered at click time, in table order, and copied out before the signal, so a
  // slot that calls setRows cannot disturb the loop.
  connect(retry_, &QPushButton::clicked, this, [this] {
    QStringList paths;
    for (const SplitResultRow& row : rows_)
      if (row.retried())
        paths.append(row.gifPath);
    if (!paths.isEmpty())
      emit retryRequested(paths);
  });
  connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
  // Must follow the creation of both buttons; with no rows yet, both start disabled.
  updateButtons();
}

// Replaces the whole list. rows_ changes before the table does, because selection changes run
// updateButtons, which reads it.
void SplitResultsPanel::setRows(std::vector<SplitResultRow> rows) {
  rows_ = std::move(rows);
  table_->clearContents();
  table_->setRowCount(int(rows_.size()));
  // One counter per Outcome, indexed by its value; a fifth outcome would need a larger array.
  int counts[4] = {0, 0, 0, 0};
  for (int r = 0; r < int(rows_.size()); ++r) {
    const SplitResultRow& row = rows_[std::size_t(r)];
    ++counts[int(row.outcome)];
    const bool wrote = row.outcome == SplitResultRow::Outcome::Done ||
                       row.outcome == SplitResultRow::Outcome::CutShort;
    // A cut-short GIF shows folder and reason, since it has frames on disk to look at; a failed or
    // stopped one shows its reason alone, though its folder still serves "Open Folder".
    const QString where = row.reason.isEmpty() ? row.folder
                          : wrote ? row.folder + QStringLiteral(" \u2014 ") + row.reason
                                  : row.reason;
    const QString cells[kColumns] = {
        row.gifPath, outcomeText(row.outcome),
        row.frameCount > 0 ? QStringLiteral("%1/%2").arg(row.framesWritten).arg(row.frameCount)
                           : QString(),
        where};
    for (int c = 0; c < kColumns; ++c) {
      auto* item = new QTableWidgetItem(cells[c]);
      item->setToolTip(cells[c]);
      table_->setItem(r, c, item);
    }
  }
  table_->resizeColumnsToContents();
  // Must come after the fit to contents, which would undo the cap: a GIF column of 400 pixels
  // becomes 220, one of 150 stays, and the stretched last column gets the rest.
  table_->setColumnWidth(kGif, std::min(table_->columnWidth(kGif), 220));
  summary_->setText(QStringLiteral("%1 %2: %3 done, %4 cut short, %5 failed, %6 stopped")
                        .arg(rows_.size())
                        .arg(rows_.size() == 1 ? QStringLiteral("GIF") : QStringLiteral("GIFs"))
                        .arg(counts[int(SplitResultRow::Outcome::Done)])
                        .arg(counts[int(SplitResultRow::Outcome::CutShort)])
                        .arg(counts[int(SplitResultRow::Outcome::Failed)])
                        .arg(counts[int(SplitResultRow::Outcome::Stopped)]));
  if (!rows_.empty())
    table_->selectRow(0);
  // Covers the empty list too, where no row gets selected and the buttons could keep the state of
  // the previous run.
  updateButtons();
}

// A double-click makes its row current first, so reading currentRow serves both the button and the
// table; it is -1 when there is no current row.
void SplitResultsPanel::openChosenFolder() {
  const int row = table_->currentRow();
  if (row >= 0 && row < int(rows_.size()) && !rows_[std::size_t(row)].folder.isEmpty())
    emit openFolderRequested(rows_[std::size_t(row)].folder);
}

// "Open Folder" follows the current row, while "Retry Failed" depends on the whole list, whichever
// row is chosen.
void SplitResultsPanel::updateButtons() {
  const int row = table_->currentRow();
  openFolder_->setEnabled(row >= 0 && row < int(rows_.size()));
  bool anyRetried = false;
  for (const SplitResultRow& each : rows_)
    anyRetried = anyRetried || each.retried();
  retry_->setEnabled(anyRetried);
}

}  // namespace tindrel
