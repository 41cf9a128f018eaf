// Loading a GIF into the window and choosing its frame.
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QStringList>
#include <utility>

#include "app/Unit1.h"
#include "common/NativePath.h"
#include "frames/Filmstrip.h"
#include "frames/FrameComposer.h"
#include "frames/FramePlayer.h"
#include "frames/PreviewCanvas.h"
#include "output/OutputMessages.h"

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
  ShowGifFrames(path);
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
  shown_->reset();  // a newly opened image has frame 0 active
  CurrentFrameIndex = shown_->index();
  Label1->setText(totalFramesText(FrameCount));
  Panel2->setZoom(0);  // each GIF starts fitted

  QStringList captions;
  captions.reserve(qsizetype(FrameCount));
  for (std::size_t i = 0; i < FrameCount; ++i)
    captions.append(frameItemCaption(i));
  ListBox1->setUpdatesEnabled(false);
  ListBox1->clear();
  ListBox1->addItems(captions);
  ListBox1->setUpdatesEnabled(true);
  preparePreview();
  markShownInList();
  repaintPreview();
  updateCommandStates();
}

void TForm1::ListBox1Click() {
  const int row = ListBox1->currentRow();
  if (row < 0)  // the list was just cleared
    return;
  Player1->stop();  // a step of the user's ends playback
  showFrame(std::size_t(row));
}
