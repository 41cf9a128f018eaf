// Loading a GIF into the window and choosing its frame.
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QStringList>
#include <QTableWidgetItem>
#include <QTimer>
#include <algorithm>
#include <optional>
#include <utility>

#include "app/Unit1.h"
#include "common/NativePath.h"
#include "frames/FileFacts.h"
#include "frames/Filmstrip.h"
#include "frames/FrameComposer.h"
#include "frames/FramePlayer.h"
#include "frames/PreviewCanvas.h"
#include "output/OutputMessages.h"
#include "work/FileOpener.h"

QString TForm1::frameItemCaption(std::size_t frameIndex) {
  return QStringLiteral(" %1 ").arg(frameIndex + 1);
}

QString TForm1::totalFramesText(std::size_t count) {
  return QStringLiteral("Total %1 Frames").arg(count);
}

QString TForm1::doesNotExistText(const QString& path) {
  return path + QStringLiteral(" does not exist");
}

bool TForm1::fileExists(const QString& path) {
  return QFileInfo(path).isFile();
}

void TForm1::ListView1Click() {
  const std::vector<int> rows = selectedFileRows();
  if (rows.empty())
    return;
  const QString path = filePathAt(rows.front());
  if (!fileExists(path)) {
    showBatchText(lblSplitProgressGIFTips, doesNotExistText(path));
    return;
  }
  // A new GIF: the last run's texts no longer say anything about what is shown.
  if (!work_.busy()) {
    for (QLabel* stale : {Label2, lblSplitProgressFrameTips, lblSplitProgressGIFTips})
      showBatchText(stale, {});
  }
  if (const std::optional<QString> before = Opener1->opening())
    showOpening(*before, false);
  showOpening(path, true);
  Opener1->open(path);
}

bool TForm1::opening() const {
  return Opener1->opening().has_value();
}

void TForm1::showOpening(const QString& path, bool opening) {
  for (int row = 0; row < ListView1->rowCount(); ++row) {
    QTableWidgetItem* cell = ListView1->item(row, 1);
    if (!cell || cell->text() != path)
      continue;
    QFont font = cell->font();
    font.setItalic(opening);
    cell->setFont(font);
    cell->setToolTip(opening ? path + QStringLiteral(" (opening\u2026)") : path);
  }
  Panel2->setBusyText(opening ? QStringLiteral("Opening %1\u2026").arg(QFileInfo(path).fileName())
                              : QString());
}

void TForm1::gifOpened(const QString& path) {
  showOpening(path, false);
  shownGifPath_ = path;
  showImage(Opener1->takeOpened());
  const tindrel::Result& loaded = CurrentImage.loadResult();
  if (!loaded)
    showBatchText(lblSplitProgressGIFTips,
                  tindrel::failureText(tindrel::nativePath(path), loaded.reason()));
}

void TForm1::ShowGifFrames(const QString& path) {
  shownGifPath_ = path;
  showImage(tindrel::FrameImage::open(tindrel::nativePath(path)));
}

void TForm1::showImage(tindrel::FrameImage image) {
  CurrentImage = std::move(image);
  // A save running on the previous image no longer moves the preview.
  if (saveShows_ == SaveShows::EachFrame)
    saveShows_ = SaveShows::Nothing;
  FrameCount = CurrentImage.frameCount();
  Composer1->setFile(CurrentImage.file());
  Filmstrip1->showFile(CurrentImage.file(),
                       QSize(int(CurrentImage.width()), int(CurrentImage.height())));
  endsEarly_ = CurrentImage.endsEarly().has_value();
  shownFacts_ = tindrel::fileFacts(CurrentImage, shownGifPath_);
  shown_->reset();  // a newly opened image has frame 0 active
  Panel2->setBusyText({});
  CurrentFrameIndex = shown_->index();
  Label1->setText(totalFramesText(FrameCount));
  Panel2->setZoom(0);  // each GIF starts fitted

  ListBox1->clear();
  addFrameItems(++frameListFill_);
  preparePreview();
  markShownInList();
  repaintPreview();
  updateCommandStates();
}

void TForm1::addFrameItems(unsigned fill) {
  // About 6 ms of the window's time per pass: a million frames are listed over passes of the
  // event loop, the first ones (and the preview) at once.
  constexpr std::size_t kItemsPerPass = 25'000;
  if (fill != frameListFill_)
    return;  // another GIF was shown since
  const std::size_t from = std::size_t(ListBox1->count());
  const std::size_t to = std::min(FrameCount, from + kItemsPerPass);
  QStringList captions;
  captions.reserve(qsizetype(to - from));
  for (std::size_t i = from; i < to; ++i)
    captions.append(frameItemCaption(i));
  ListBox1->addItems(captions);
  if (to < FrameCount)
    QTimer::singleShot(0, this, [this, fill] { addFrameItems(fill); });
}

void TForm1::ListBox1Click() {
  const int row = ListBox1->currentRow();
  if (row < 0)  // the list was just cleared
    return;
  Player1->stop();  // a step of the user's ends playback
  showFrame(std::size_t(row));
}
