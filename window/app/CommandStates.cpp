// Which commands can act now: each button is enabled only then, and its shortcut with it. While
// a split or save runs, the commands that would start other work are off; the list may still
// change, since the work took its own copy of what it needs.
#include <QAbstractItemModel>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>
#include <cstddef>

#include "app/Unit1.h"
#include "frames/PreviewBar.h"

void TForm1::connectCommandStates() {
  const auto update = [this] { updateCommandStates(); };
  connect(ListView1->selectionModel(), &QItemSelectionModel::selectionChanged, this, update);
  // Removing selected rows changes the selection without a selectionChanged.
  connect(ListView1->model(), &QAbstractItemModel::rowsRemoved, this, update);
  connect(ListBox1, &QListWidget::itemSelectionChanged, this, update);
  connect(&work_, &tindrel::WorkDriver::busyChanged, this, [this](bool busy) {
    showWorkProgress(busy);
    showBatchRoom();
    updateCommandStates();
  });
  updateCommandStates();
}

void TForm1::updateCommandStates() {
  const bool idle = !work_.busy();
  const bool rowsSelected = !selectedFileRows().empty();
  Button4->setEnabled(rowsSelected);
  Button5->setEnabled(idle && rowsSelected);
  Button8->setEnabled(work_.splitting());
  Button2->setEnabled(idle && FrameCount > 0 && !selectedFrameRows().empty());
  Button3->setEnabled(idle && FrameCount > 0);
  ExportFrames1->setEnabled(idle && FrameCount > 0);
  ShowResults1->setEnabled(!SplitResults1->rows().empty());
  btnCancelSave->setEnabled(work_.busy() && !work_.splitting());
  PreviewBar1->setEnabled(FrameCount > 0);  // play and zoom need a GIF
}

void TForm1::showWorkProgress(bool busy) {
  const bool splitting = busy && work_.splitting();
  for (QProgressBar* bar : {pbSplitProgressFrames, pbSplitProgressGIFs, pbSaveProgress})
    bar->reset();
  pbSplitProgressFrames->setVisible(splitting);
  pbSplitProgressGIFs->setVisible(splitting);
  pbSaveProgress->setVisible(busy && !splitting);
}

void TForm1::showProgress(std::size_t finished, std::size_t total) {
  QProgressBar* bar = work_.splitting() ? pbSplitProgressFrames : pbSaveProgress;
  // A range of 0 would show the busy indicator, which a GIF without frames is not.
  bar->setRange(0, int(std::max<std::size_t>(total, 1)));
  bar->setValue(int(finished));
}
