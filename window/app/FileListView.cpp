#include "app/FileListView.h"

#include <QKeyEvent>
#include <QPainter>

void FileListView::keyPressEvent(QKeyEvent* event) {
  const int before = currentRow();
  QTableWidget::keyPressEvent(event);
  // Ctrl moves the focus without selecting: nothing new to show.
  if (currentRow() != before && !(event->modifiers() & Qt::ControlModifier))
    emit currentRowMovedByKey();
}

QModelIndex FileListView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
  // The one visible column leaves nothing to move along a row: Home and End go to the first
  // and the last row, as in a list; the view extends the selection when Shift is held.
  if ((action == MoveHome || action == MoveEnd) && rowCount() > 0)
    return model()->index(action == MoveHome ? 0 : rowCount() - 1, 1);
  return QTableWidget::moveCursor(action, modifiers);
}

void FileListView::paintEvent(QPaintEvent* event) {
  QTableWidget::paintEvent(event);
  if (rowCount() > 0)
    return;
  QPainter painter(viewport());
  painter.setPen(palette().color(QPalette::PlaceholderText));
  painter.drawText(viewport()->rect(), Qt::AlignCenter | Qt::TextWordWrap, emptyHint());
}
