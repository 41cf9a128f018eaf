#pragma once

#include <QTableWidget>

// The GIF file list. Tells apart a current row moved by the keyboard, which loads that GIF as a
// click does, from one moved by the program (a deleted row, Select All).
class FileListView : public QTableWidget {
  Q_OBJECT

 public:
  using QTableWidget::QTableWidget;

  // Shown in the empty list, so a first start says what to do.
  static QString emptyHint() { return QStringLiteral("Drop GIF files here or press Open"); }

 signals:
  void currentRowMovedByKey();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  // Home and End (with Shift: extending the selection) go to the first and the last row.
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  void paintEvent(QPaintEvent* event) override;
};
