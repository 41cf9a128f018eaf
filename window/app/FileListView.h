#pragma once

#include <QTableWidget>

// The GIF file list. Tells apart a current row moved by the keyboard, which loads that GIF as a
// click does, from one moved by the program (a deleted row, Select All).
class FileListView : public QTableWidget {
  Q_OBJECT

 public:
  using QTableWidget::QTableWidget;

 signals:
  void currentRowMovedByKey();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};
