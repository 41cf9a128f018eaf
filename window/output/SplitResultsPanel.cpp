/*
 * Shows the rows of a split in a table, with a summary line above and buttons below. setRows
 * replaces the whole content, and the index of a table row is also its index in rows_, which the
 * buttons and the double-click rely on. The dialog opens no folder and starts no split itself: it
 * emits a signal with the folder or the paths and leaves the work to whoever is connected.
 */
#include "output/SplitResultsPanel.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace tindrel {
namespace {

// kColumns is the number of columns and sizes both the table and the cell array in setRows, so it
// must stay last. A new column also needs a header label and a cell text, in the same order.
enum Column { kGif, kOutcome, kFrames, kWhere, kColumns };

}  // namespace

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
  // Reasons wrap and are read whole; a path too long for its column loses its middle.
  table_->setTextElideMode(Qt::ElideMiddle);
  table_->setWordWrap(true);
  // Wrapped text needs another height when its column gets wider or narrower, so the rows are
  // measured again after each resize.
  connect(table_->horizontalHeader(), &QHeaderView::sectionResized, table_,
          &QTableWidget::resizeRowsToContents);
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
  // The paths are gathered from rows_ at the click, in row order, and a file listed twice is sent
  // twice.
  connect(retry_, &QPushButton::clicked, this, [this] {
    QStringList paths;
    for (const SplitResultRow& row : rows_)
      if (row.retried())
        paths.append(row.gifPath);
    if (!paths.isEmpty())
      emit retryRequested(paths);
  });
  connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
  // There are no rows yet, so both buttons start disabled.
  updateButtons();
}

// rows_ is replaced before the table is touched, so a slot that runs during the refill already
// reads the new rows.
void SplitResultsPanel::setRows(std::vector<SplitResultRow> rows) {
  rows_ = std::move(rows);
  table_->clearContents();
  table_->setRowCount(int(rows_.size()));
  for (int r = 0; r < int(rows_.size()); ++r) {
    const SplitResultRow& row = rows_[std::size_t(r)];
    const bool wrote = row.outcome == SplitResultRow::Outcome::Done ||
                       row.outcome == SplitResultRow::Outcome::CutShort;
    // A finished row shows its folder, a cut short one "folder — reason", and a failed or stopped
    // one its reason alone; its folder can still be opened.
    const QString where = row.reason.isEmpty() ? row.folder
                          : wrote ? row.folder + QStringLiteral(" \u2014 ") + row.reason
                                  : row.reason;
    // A frame count of 0, as for a GIF that was never opened, leaves the cell blank instead of
    // showing "0/0".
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
  const RunCounts counts = countsOf(rows_);
  table_->horizontalHeaderItem(kGif)->setText(counts.allGifs ? QStringLiteral("GIF")
                                                             : QStringLiteral("Animation"));
  for (int column : {kGif, kOutcome, kFrames})
    table_->resizeColumnToContents(column);
  // The cap keeps a long path from pushing the other columns out of view; the tooltip still holds
  // the full text. Row heights come afterwards because they depend on the final widths.
  table_->setColumnWidth(kGif, std::min(table_->columnWidth(kGif), 220));
  table_->resizeRowsToContents();
  summary_->setText(summaryText(counts));
  if (!rows_.empty())
    table_->selectRow(0);
  // Retry depends on the rows and not on the selection, so the buttons are refreshed even if no
  // selection signal was sent, as with an empty list.
  updateButtons();
}

// currentRow() is -1 when nothing is chosen; then, or when the row has no folder, nothing is
// emitted.
void SplitResultsPanel::openChosenFolder() {
  const int row = table_->currentRow();
  if (row >= 0 && row < int(rows_.size()) && !rows_[std::size_t(row)].folder.isEmpty())
    emit openFolderRequested(rows_[std::size_t(row)].folder);
}

void SplitResultsPanel::updateButtons() {
  const int row = table_->currentRow();
  openFolder_->setEnabled(row >= 0 && row < int(rows_.size()));
  bool anyRetried = false;
  for (const SplitResultRow& each : rows_)
    anyRetried = anyRetried || each.retried();
  retry_->setEnabled(anyRetried);
}

}  // namespace tindrel
