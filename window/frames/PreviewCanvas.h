#pragma once

#include <QSize>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QPainter;

namespace tindrel {
struct RgbaImage;
}

// The preview area: draws the frame that `source` gives, fitted (zoom 0) or at an integer zoom,
// centred on a checkerboard that shows its transparent pixels, with a thin canvas outline. It
// sits in a scroll area; when zoomed larger than the area it grows and the area scrolls.
class PreviewCanvas : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMaxZoom = 32;

  explicit PreviewCanvas(QWidget* parent = nullptr);

  // Asked at every paint, so the preview always shows the frame active at that moment.
  void setFrameSource(std::function<const tindrel::RgbaImage&()> source);
  // The canvas size of the shown GIF; (0, 0) when none.
  void setImageSize(QSize size);
  QSize imageSize() const { return imageSize_; }

  // 0 fits the frame to the area; n draws n screen pixels per image pixel.
  int zoom() const { return zoom_; }
  void setZoom(int zoom);
  void zoomIn();
  void zoomOut();
  // The same keeping the image point under `at` (this widget's coordinates) where it is on
  // screen, as viewers do; the plain ones keep the visible centre.
  void zoomAround(int zoom, QPoint at);
  void zoomInAround(QPoint at);
  void zoomOutAround(QPoint at);
  // The scale the frame is drawn at right now (fit: 1 or below), as drawn: fitted, from the
  // rectangle the frame takes.
  double scale() const;
  // Where the frame is drawn, in this widget's coordinates.
  QRect frameRect() const;
  // Shown over the picture while the one asked for is being made ("Opening…"); empty: none.
  void setBusyText(const QString& text);
  QString busyText() const { return busyText_; }
  // The canvas outline: halfway between the background and the text, so it shows on light and
  // dark themes alike.
  QColor outlineColour() const;

 signals:
  // The zoom, the image or the area changed: the scale shown may differ.
  void scaleChanged();
  void clicked();
  void playPauseRequested();
  // The frame is dragged out of the preview (a press, then a move past the drag distance).
  void dragRequested();
  // Left/Right or ,/. asked for the frame before (-1) or after (+1).
  void stepRequested(int delta);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  // The visible area the frame is fitted into: the scroll area's viewport.
  QSize areaSize() const;
  int zoomedIn() const;
  int zoomedOut() const;

  void paintBusyText(QPainter& painter) const;
  void paintFocus(QPainter& painter) const;

  std::function<const tindrel::RgbaImage&()> source_;
  QString busyText_;
  QSize imageSize_;
  int zoom_ = 0;
  std::optional<QPoint> pressedAt_;  // while the left button is down, until a drag starts
};
