// The preview's playback and the frames' timing: Play/Pause animates CurrentImage at the GIF's
// own delays; stepping or clicking stops it.
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QListWidget>
#include <QSignalBlocker>
#include <algorithm>

#include "app/Unit1.h"
#include "frames/Filmstrip.h"
#include "frames/FrameComposer.h"
#include "frames/FramePlayer.h"
#include "frames/FrameTiming.h"
#include "frames/PreviewBar.h"
#include "frames/PreviewCanvas.h"

void TForm1::connectPreview() {
  Panel2->setFrameSource([this]() -> const tindrel::RgbaImage& { return shownPicture(); });
  connect(Composer1, &FrameComposer::composed, this, [this](std::size_t frame) {
    if (!shown_->takeComposed(frame))
      return;  // a later pick is on its way
    // The status and the difference view change with the picture, not before it.
    Panel2->setBusyText({});
    repaintPreview();
    emit frameShown(frame);
  });
  connect(PreviewBar1, &PreviewBar::playPauseClicked, this, &TForm1::PlayPauseClick);
  ListBox1->installEventFilter(this);  // Space there plays, as on the preview
  connect(Panel2, &PreviewCanvas::playPauseRequested, this, &TForm1::PlayPauseClick);
  connect(Panel2, &PreviewCanvas::clicked, Player1, &FramePlayer::stop);
  connect(Panel2, &PreviewCanvas::stepRequested, this, &TForm1::stepFrame);
  connect(Player1, &FramePlayer::playingChanged, PreviewBar1, &PreviewBar::setPlaying);
  connect(Player1, &FramePlayer::frameDue, this, &TForm1::showPlayedFrame);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ListBox1 && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
      PlayPauseClick();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TForm1::stepFrame(int delta) {
  if (ListBox1->count() == 0)
    return;
  // From the frame shown, which the list has no current row for before the first pick.
  const int row = std::clamp(int(shown_->index()) + delta, 0, ListBox1->count() - 1);
  ListBox1->setCurrentRow(row);  // selects it alone and shows it, as a click does
}

void TForm1::PlayPauseClick() {
  if (Player1->isPlaying())
    Player1->stop();
  else
    Player1->play(shown_->index());
}

void TForm1::showFrame(std::size_t frame, ShownFrame::Where where) {
  CurrentFrameIndex = frame;
  if (!shown_->moveTo(frame, where)) {
    // The last picture and its status stay until this one is composed; the preview says so.
    Panel2->setBusyText(QStringLiteral("Frame %1\u2026").arg(frame + 1));
    return;
  }
  Panel2->setBusyText({});
  emit frameShown(frame);
  repaintPreview();
}

void TForm1::showPlayedFrame(std::size_t frame) {
  showFrame(frame);
  {
    // The list follows the played frame, so what a pause leaves on screen is the frame "Save
    // Selected Frames" saves; a change made here is no step of the user's and plays on.
    const QSignalBlocker quiet(ListBox1);
    ListBox1->setCurrentRow(int(frame));
  }
}

void TForm1::preparePreview() {
  Panel2->setImageSize(QSize(int(CurrentImage.width()), int(CurrentImage.height())));
  const std::size_t count = CurrentImage.frameCount();
  // The player reads the image the window holds at each step, never a stale one.
  Player1->setFrames(
      count,
      [this](std::size_t i) {
        // The milliseconds: an APNG's 14 ms plays as 14, not as the 1 hundredth it rounds to.
        return int(CurrentImage.framePlayedDelayMs(i));
      },
      tindrel::playbackPasses(CurrentImage.loopCount()));
}

void TForm1::markShownInList() {
  if (ListBox1->count() == 0)
    return;
  // No step of the user's: nothing is shown again and playback goes on.
  const QSignalBlocker quiet(ListBox1);
  const QModelIndex item = ListBox1->model()->index(int(shown_->index()), 0);
  ListBox1->selectionModel()->setCurrentIndex(item, QItemSelectionModel::NoUpdate);
  ListBox1->scrollTo(item);
  Filmstrip1->scrollTo(item);
}

void TForm1::showTiming() {
  const tindrel::FrameImage& image = CurrentImage;
  const std::size_t frame = shown_->pictureIndex();
  PreviewBar1->setTimingText(
      tindrel::timingText(frame, image.frameCount(), tindrel::frameDelayOf(image, frame),
                          endsEarly_, changeStatus()),
      tindrel::timingToolTip(image.frameCount(), tindrel::frameDelayOf(image, frame),
                             image.loopCount(), endsEarly_) +
          (shownFacts_.isEmpty() || image.frameCount() == 0
               ? QString()
               : QStringLiteral("\n") + shownFacts_.join(QStringLiteral(" \u00b7 "))));
}
