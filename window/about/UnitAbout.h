#pragma once

#include <QDialog>

class QLabel;
class ClickableLabel;

// The About window: program name, version, copyright and the maker's links. One instance,
// created hidden at start-up and shown again by the "About" menu entry.
class TfrmAbout : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmAbout(QWidget* parent = nullptr);

  // Shows the window without making it modal and brings it to the front; a hidden window is
  // first centred on owner, a visible one stays where the user put it.
  void ShowOver(QWidget* owner);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormShow();

  // Children, owned by the window; tests find them by these names.
  QLabel* Image1;
  ClickableLabel* lblProductName;
  QLabel* lblVersion;
  QLabel* lblCopyright;
  ClickableLabel* lblAbout;
  ClickableLabel* lblSupport;
  ClickableLabel* lblEmail;
};
