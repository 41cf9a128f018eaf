#pragma once

#include <QLabel>

// A label that reports a left click (pressed and released inside it) or, when it has the focus
// (Tab reaches it), Space or Enter, as a button would. A focus that came from the keyboard is
// drawn as a dotted frame; with hover highlight on, the pointer over it fills it lightly.
class ClickableLabel : public QLabel {
  Q_OBJECT

 public:
  explicit ClickableLabel(QWidget* parent = nullptr);

  void setHoverHighlight(bool on) { hoverHighlight_ = on; }

 signals:
  void clicked();
  // Space or Enter: also reported as clicked() unless a receiver wants to tell them apart.
  void activatedByKey();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  bool pressed_ = false;
  bool showFocus_ = false;  // reached with the keyboard: draw the focus frame
  bool hoverHighlight_ = false;
  bool hovered_ = false;
};
