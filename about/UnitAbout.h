#pragma once

#include <QDialog>

// The About window: program name, version, copyright and the maker's links. One instance,
// created hidden at start-up and shown again by the "About" menu entry.
class TfrmAbout : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmAbout(QWidget* parent = nullptr);
};
