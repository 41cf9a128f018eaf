#include "about/ClickableLabel.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>

ClickableLabel::ClickableLabel(QWidget* parent) : QLabel(parent) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
}

void ClickableLabel::mousePressEvent(QMouseEvent* event) {
  pressed_ = event->button() == Qt::LeftButton;
  QLabel::mousePressEvent(event);
}

void ClickableLabel::mouseReleaseEvent(QMouseEvent* event) {
  // Dragging off the label before letting go cancels the click.
  const bool click =
      pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressed_ = false;
  QLabel::mouseReleaseEvent(event);
  if (click)
    emit clicked();
}

void ClickableLabel::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if ((event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
      (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
    event->accept();
    if (isSignalConnected(QMetaMethod::fromSignal(&ClickableLabel::activatedByKey)))
      emit activatedByKey();
    else
      emit clicked();
    return;
  }
  QLabel::keyPressEvent(event);
}

// Only a focus that came from Tab is drawn: the window's first link takes the focus when the
// window opens, and a frame around it then would look like a fault.
void ClickableLabel::focusInEvent(QFocusEvent* event) {
  showFocus_ = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
  QLabel::focusInEvent(event);
}

void ClickableLabel::focusOutEvent(QFocusEvent* event) {
  showFocus_ = false;
  QLabel::focusOutEvent(event);
}

void ClickableLabel::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QLabel::enterEvent(event);
}

void ClickableLabel::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QLabel::leaveEvent(event);
}

void ClickableLabel::paintEvent(QPaintEvent* event) {
  if (hoverHighlight_ && hovered_) {
    QPainter fill(this);
    QColor light = palette().color(QPalette::Highlight);
    light.setAlpha(70);
    fill.fillRect(rect(), light);
  }
  QLabel::paintEvent(event);
  if (!showFocus_ || !hasFocus())
    return;
  // Our own dotted frame: some styles draw focus only after a Tab in the same window.
  QPainter painter(this);
  painter.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
