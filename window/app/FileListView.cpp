#include "app/FileListView.h"

#include <QKeyEvent>

void FileListView::keyPressEvent(QKeyEvent* event) {
  const int before = currentRow();
  const int key = event->key();
  if ((key == Qt::Key_Home || key == Qt::Key_End) && event->modifiers() == Qt::NoModifier &&
      rowCount() > 0) {
    // The one visible column leaves nothing to move along a row: Home and End go to the first
    // and the last row, as in a list.
    setCurrentIndex(model()->index(key == Qt::Key_Home ? 0 : rowCount() - 1, 1));
    event->accept();
  } else {
    QTableWidget::keyPressEvent(event);
  }
  // Ctrl moves the focus without selecting: nothing new to show.
  if (currentRow() != before && !(event->modifiers() & Qt::ControlModifier))
    emit currentRowMovedByKey();
}
