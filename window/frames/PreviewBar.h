#pragma once

#include <QWidget>

class QLabel;
class QToolButton;
class PreviewCanvas;

// The strip under the preview: Play/Pause, the zoom controls with their shortcuts (Ctrl +,
// Ctrl -, Ctrl 0 for fit, Ctrl 1 for 100 %), the difference view's toggle (D) and the active
// frame's timing.
class PreviewBar : public QWidget {
  Q_OBJECT

 public:
  explicit PreviewBar(PreviewCanvas& canvas, QWidget* parent = nullptr);

  void setPlaying(bool playing);
  void setTimingText(const QString& text, const QString& toolTip = QString());

  QToolButton* playButton;
  QToolButton* fitButton;
  QToolButton* actualSizeButton;
  QToolButton* zoomOutButton;
  QToolButton* zoomInButton;
  // Checked: the preview shows what changed from the previous frame (D).
  QToolButton* differenceButton;
  QLabel* zoomLabel;
  QLabel* timingLabel;

 signals:
  void playPauseClicked();

 private:
  void showZoom();

  PreviewCanvas& canvas_;
};
