/*
 * Lays out the playback, zoom and difference controls with their shortcuts and keeps the two
 * labels current. Zoom buttons and keys act on the canvas, whose scaleChanged signal then
 * refreshes the zoom label, so the bar stores no zoom of its own. A click on the play button is
 * only passed on as a signal; its text changes when setPlaying is called. The canvas is held by
 * reference and must outlive the bar's use of it.
 */
#include "frames/PreviewBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QShortcut>
#include <QToolButton>
#include <cmath>
#include <functional>

#include "common/MiddleElidedLabel.h"
#include "frames/PreviewCanvas.h"

namespace {

// The parent owns the button and deletes it, so callers may keep the plain pointer.
QToolButton* barButton(QWidget* parent, const char* name, const QString& text, const QString& tip) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setText(text);
  button->setToolTip(tip);
  button->setAutoRaise(true);
  return button;
}

// A shortcut for the whole window, not just the focused control.
void addShortcut(QWidget* owner, const QKeySequence& keys, const std::function<void()>& action) {
  auto* shortcut = new QShortcut(keys, owner);
  shortcut->setContext(Qt::WindowShortcut);
  // The owner is also the context of the connection: once it is destroyed the action, which may
  // point into it, is no longer called.
  QObject::connect(shortcut, &QShortcut::activated, owner, action);
}

}  // namespace

PreviewBar::PreviewBar(PreviewCanvas& canvas, QWidget* parent) : QWidget(parent), canvas_(canvas) {
  setObjectName(QStringLiteral("PreviewBar"));
  playButton =
      barButton(this, "playButton", QStringLiteral("Play"), QStringLiteral("Play (Space)"));
  fitButton = barButton(this, "fitButton", QStringLiteral("Fit"), QStringLiteral("Fit (Ctrl+0)"));
  actualSizeButton = barButton(this, "actualSizeButton", QStringLiteral("1:1"),
                               QStringLiteral("Actual size (Ctrl+1)"));
  zoomOutButton = barButton(this, "zoomOutButton", QStringLiteral("\u2212"),
                            QStringLiteral("Zoom out (Ctrl+-)"));
  zoomInButton =
      barButton(this, "zoomInButton", QStringLiteral("+"), QStringLiteral("Zoom in (Ctrl++)"));
  differenceButton = barButton(this, "differenceButton", QStringLiteral("Diff"),
                               QStringLiteral("Show what changed from the previous frame (D)"));
  // Needed for the D key as well: toggle() does nothing on a button that is not checkable.
  differenceButton->setCheckable(true);
  zoomLabel = new QLabel(this);
  zoomLabel->setObjectName(QStringLiteral("zoomLabel"));
  zoomLabel->setAlignment(Qt::AlignCenter);
  // Room for a usual text in advance, so the controls to the right stay put as the number gains or
  // loses a digit.
  zoomLabel->setMinimumWidth(
      zoomLabel->fontMetrics().horizontalAdvance(QStringLiteral("Fit 100 %")));
  // A long line (a cut file's) loses its middle, never both ends; the tooltip tells all.
  timingLabel = new MiddleElidedLabel(this);
  timingLabel->setObjectName(QStringLiteral("timingLabel"));
  timingLabel->setAlignment(Qt::AlignCenter);
  timingLabel->setMinimumWidth(0);
  // The text's own width is ignored, so a long line cannot force the bar wider. The label takes
  // what the buttons leave, through its stretch of 1 in the row.
  timingLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(2, 1, 2, 1);
  row->setSpacing(1);
  // The casts give the braced list one element type, which the loop cannot deduce from mixed
  // pointers.
  for (QWidget* control :
       {static_cast<QWidget*>(playButton), static_cast<QWidget*>(fitButton),
        static_cast<QWidget*>(actualSizeButton), static_cast<QWidget*>(zoomOutButton),
        static_cast<QWidget*>(zoomLabel), static_cast<QWidget*>(zoomInButton),
        static_cast<QWidget*>(differenceButton)})
    row->addWidget(control);
  row->addWidget(timingLabel, 1);

  connect(playButton, &QToolButton::clicked, this, &PreviewBar::playPauseClicked);
  // Zoom 0 stands for fitting the picture to the canvas; other values are a fixed scale.
  connect(fitButton, &QToolButton::clicked, this, [this] { canvas_.setZoom(0); });
  connect(actualSizeButton, &QToolButton::clicked, this, [this] { canvas_.setZoom(1); });
  connect(zoomOutButton, &QToolButton::clicked, this, [this] { canvas_.zoomOut(); });
  connect(zoomInButton, &QToolButton::clicked, this, [this] { canvas_.zoomIn(); });
  connect(&canvas_, &PreviewCanvas::scaleChanged, this, &PreviewBar::showZoom);
  addShortcut(this, QKeySequence::ZoomIn, [this] { canvas_.zoomIn(); });
  // On many keyboards plus is Shift with the equals key, so this lets Ctrl with that key zoom in
  // without Shift.
  addShortcut(this, QKeySequence(Qt::CTRL | Qt::Key_Equal), [this] { canvas_.zoomIn(); });
  addShortcut(this, QKeySequence::ZoomOut, [this] { canvas_.zoomOut(); });
  addShortcut(this, QKeySequence(Qt::CTRL | Qt::Key_0), [this] { canvas_.setZoom(0); });
  addShortcut(this, QKeySequence(Qt::CTRL | Qt::Key_1), [this] { canvas_.setZoom(1); });
  addShortcut(this, QKeySequence(Qt::Key_D), [this] { differenceButton->toggle(); });
  // Fills the label from the canvas as it is now, without waiting for the first change of scale.
  showZoom();
}

// Changes only the button's face and emits nothing, so it can answer a change of playback without
// starting another.
void PreviewBar::setPlaying(bool playing) {
  playButton->setText(playing ? QStringLiteral("Pause") : QStringLiteral("Play"));
  playButton->setToolTip(playing ? QStringLiteral("Pause (Space)")
                                 : QStringLiteral("Play (Space)"));
}

void PreviewBar::setTimingText(const QString& text, const QString& toolTip) {
  timingLabel->setText(text);
  timingLabel->setToolTip(toolTip);
}

void PreviewBar::showZoom() {
  if (canvas_.imageSize().isEmpty()) {
    zoomLabel->clear();  // no GIF: no scale to tell
    return;
  }
  // Rounded to the nearest whole percent: a scale of 0.666 shows as 67.
  const int percent = int(std::lround(canvas_.scale() * 100));
  // The zoom setting picks the wording and the actual scale gives the number, so a fitted picture
  // still tells its size, as in "Fit 67 %".
  zoomLabel->setText(canvas_.zoom() == 0 ? QStringLiteral("Fit %1 %").arg(percent)
                                         : QStringLiteral("%1 %").arg(percent));
}
