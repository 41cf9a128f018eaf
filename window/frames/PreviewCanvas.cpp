#include "frames/PreviewCanvas.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <utility>

#include "frames/Checkerboard.h"
#include "frames/PreviewRect.h"
#include "tindrel/Engine.h"

PreviewCanvas::PreviewCanvas(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
}

void PreviewCanvas::setFrameSource(std::function<const tindrel::RgbaImage&()> source) {
  source_ = std::move(source);
  update();
}

void PreviewCanvas::setImageSize(QSize size) {
  imageSize_ = size;
  // 300 x 200 at zoom 3 asks for at least 900 x 600, which pushes the widget past the viewport.
  // Fit drops the minimum so that it can shrink again.
  setMinimumSize(zoom_ > 0 ? imageSize_ * zoom_ : QSize(0, 0));
  update();
  emit scaleChanged();
}

void PreviewCanvas::setZoom(int zoom) {
  // Clamped before the comparison, so asking for 33 at zoom 32 counts as no change and emits
  // nothing.
  zoom = std::clamp(zoom, 0, kMaxZoom);
  if (zoom == zoom_)
    return;
  zoom_ = zoom;
  setImageSize(imageSize_);
}

// A fitted scale of 0.4 leads to 1, and a scale of 1 leads to 2. At kMaxZoom the result is one too
// high, and setZoom clamps it.
int PreviewCanvas::zoomedIn() const {
  // From fit, the first whole step above what fit shows.
  return zoom_ > 0 ? zoom_ + 1 : int(std::floor(scale())) + 1;
}

int PreviewCanvas::zoomedOut() const {
  // Below the fitted size there is nothing more to see: go back to fit.
  const int smaller = zoom_ - 1;
  // With a fit scale of 0.5, zoom 2 goes to 1 and then to fit. When the image fits whole, 2 goes
  // straight to fit, which already shows 1:1.
  return smaller >= 1 && smaller > tindrel::fitScale(areaSize(), imageSize_) ? smaller : 0;
}

void PreviewCanvas::zoomIn() {
  zoomAround(zoomedIn(), visibleRegion().boundingRect().center());
}

void PreviewCanvas::zoomOut() {
  zoomAround(zoomedOut(), visibleRegion().boundingRect().center());
}

void PreviewCanvas::zoomInAround(QPoint at) {
  zoomAround(zoomedIn(), at);
}

void PreviewCanvas::zoomOutAround(QPoint at) {
  zoomAround(zoomedOut(), at);
}

void PreviewCanvas::zoomAround(int zoom, QPoint at) {
  // QScrollArea places its widget inside a viewport, so the area is the grandparent.
  auto* area =
      parentWidget() ? qobject_cast<QScrollArea*>(parentWidget()->parentWidget()) : nullptr;
  const QRect before = frameRect();
  if (!area || before.isEmpty()) {
    setZoom(zoom);
    return;
  }
  // Where `at` is in the image (as a fraction) and on screen.
  const double fx = double(at.x() - before.x()) / before.width();
  const double fy = double(at.y() - before.y()) / before.height();
  // Taken before the zoom changes, since the new layout and the bars move this widget within the
  // viewport.
  const QPoint onScreen = mapTo(area->viewport(), at);
  setZoom(zoom);
  // The scroll area resizes this widget at its next layout: now, so the bars can be set.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  const QRect after = frameRect();
  const QPoint same(after.x() + int(std::lround(fx * after.width())),
                    after.y() + int(std::lround(fy * after.height())));
  // A bar's value is the widget coordinate at the viewport's edge. A point at 50 in a frame 200
  // wide starting at 0 has fraction 0.25; at 400 wide it lies at 100, so the bar goes to 50. The
  // bars clamp to their range, so near an edge the point may shift.
  area->horizontalScrollBar()->setValue(same.x() - onScreen.x());
  area->verticalScrollBar()->setValue(same.y() - onScreen.y());
}

double PreviewCanvas::scale() const {
  if (zoom_ > 0)
    return double(zoom_);
  if (imageSize_.isEmpty())
    return 1.0;
  // Fitted into this widget, whose size the scroll area sets once its bars come or go.
  return double(frameRect().width()) / imageSize_.width();
}

// Fitting to the parent matters because this widget's own size grows with the zoom.
QSize PreviewCanvas::areaSize() const {
  return parentWidget() ? parentWidget()->size() : size();
}

QRect PreviewCanvas::frameRect() const {
  return tindrel::previewRect(rect(), imageSize_, zoom_);
}

QColor PreviewCanvas::outlineColour() const {
  const QColor back = palette().color(backgroundRole());
  const QColor text = palette().color(foregroundRole());
  return QColor((back.red() + text.red()) / 2, (back.green() + text.green()) / 2,
                (back.blue() + text.blue()) / 2);
}

void PreviewCanvas::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  update();
}

void PreviewCanvas::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  update();
}

void PreviewCanvas::setBusyText(const QString& text) {
  if (text == busyText_)
    return;
  busyText_ = text;
  update();
}

void PreviewCanvas::paintBusyText(QPainter& painter) const {
  if (busyText_.isEmpty())
    return;
  // Over the top of the visible part, where it is read whatever the zoom and scroll.
  const QRect seen = visibleRegion().boundingRect();
  const QFontMetrics metrics = painter.fontMetrics();
  QRect box(0, 0, metrics.horizontalAdvance(busyText_) + 16, metrics.height() + 8);
  box.moveCenter(QPoint(seen.center().x(), seen.top() + 6 + box.height() / 2));
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0, 0, 0, 160));
  painter.drawRoundedRect(box, 4, 4);
  painter.setPen(Qt::white);
  painter.drawText(box, Qt::AlignCenter, busyText_);
}

void PreviewCanvas::paintEvent(QPaintEvent*) {
  if (!source_)
    return;
  const tindrel::RgbaImage& frame = source_();
  const QRect target = frameRect();
  if (frame.empty() || target.isEmpty()) {
    QPainter painter(this);
    paintBusyText(painter);
    paintFocus(painter);
    return;
  }
  // Wraps the frame's pixels without copying them; straight alpha, as the engine keeps it.
  const QImage picture(frame.pixels.data(), int(frame.width), int(frame.height),
                       qsizetype(frame.stride()), QImage::Format_RGBA8888);
  QPainter painter(this);
  painter.setPen(outlineColour());
  painter.drawRect(target.adjusted(-1, -1, 0, 0));  // the outline, just outside the canvas
  painter.setBrushOrigin(target.topLeft());
  painter.fillRect(target, checkerboard(8));
  // Smooth when shrinking; above 1:1 every image pixel stays a sharp square.
  if (target.width() < picture.width())
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, picture);
  paintBusyText(painter);
  paintFocus(painter);
}

void PreviewCanvas::paintFocus(QPainter& painter) const {
  if (!hasFocus())
    return;
  // Keys step and zoom here: the visible part's edge says the preview has them.
  painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(visibleRegion().boundingRect().adjusted(1, 1, -1, -1));
}

void PreviewCanvas::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  emit scaleChanged();
}

void PreviewCanvas::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  if (event->button() == Qt::LeftButton)
    pressedAt_ = event->position().toPoint();
  emit clicked();
  QWidget::mousePressEvent(event);
}

void PreviewCanvas::mouseMoveEvent(QMouseEvent* event) {
  // pressedAt_ outlives a release, so the button test keeps a later move with another button from
  // starting a drag.
  if (pressedAt_ && (event->buttons() & Qt::LeftButton) &&
      (event->position().toPoint() - *pressedAt_).manhattanLength() >=
          QApplication::startDragDistance()) {
    // Forgetting the press makes one press give at most one dragRequested.
    pressedAt_.reset();
    emit dragRequested();
    return;
  }
  QWidget::mouseMoveEvent(event);
}

void PreviewCanvas::keyPressEvent(QKeyEvent* event) {
  // Keypad arrows carry KeypadModifier, as do all arrow keys on macOS. Other modifiers leave the
  // key to the base class.
  if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
    switch (event->key()) {
      case Qt::Key_Space:
        emit playPauseRequested();
        return;
      case Qt::Key_Left:
      case Qt::Key_Comma:
        emit stepRequested(-1);
        return;
      case Qt::Key_Right:
      case Qt::Key_Period:
        emit stepRequested(1);
        return;
      default:
        break;
    }
  }
  QWidget::keyPressEvent(event);
}

void PreviewCanvas::wheelEvent(QWheelEvent* event) {
  if (!(event->modifiers() & Qt::ControlModifier)) {
    QWidget::wheelEvent(event);  // the scroll area scrolls
    return;
  }
  // Just the sign counts: one event is one zoom step, however large its delta.
  const int steps = event->angleDelta().y();
  const QPoint at = event->position().toPoint();
  if (steps > 0)
    zoomInAround(at);
  else if (steps < 0)
    zoomOutAround(at);
  event->accept();
}
