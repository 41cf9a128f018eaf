// Loading a GIF into the window and choosing its frame.
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QStringList>
#include <utility>

#include "window/app/NativePath.h"
#include "window/app/Unit1.h"
#include "window/frames/FramePlayer.h"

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
  if (fileExists(path))
    ShowGifFrames(path);
  else
    lblSplitProgressGIFTips->setText(doesNotExistText(path));
}

void TForm1::ShowGifFrames(const QString& path) {
  showImage(tindrel::FrameImage::open(tindrel::nativePath(path)));
}

void TForm1::showImage(tindrel::FrameImage image) {
  CurrentImage = std::move(image);
  showSavedFrames_ = false;  // a save running on the previous image no longer moves the preview
  FrameCount = CurrentImage.frameCount();
  CurrentFrameIndex = 0;  // a newly opened image has frame 0 active
  Label1->setText(totalFramesText(FrameCount));

  QStringList captions;
  captions.reserve(qsizetype(FrameCount));
  for (std::size_t i = 0; i < FrameCount; ++i)
    captions.append(frameItemCaption(i));
  ListBox1->setUpdatesEnabled(false);
  ListBox1->clear();
  ListBox1->addItems(captions);
  ListBox1->setUpdatesEnabled(true);
  preparePreview();
  repaintPreview();
}

void TForm1::ListBox1Click() {
  const int row = ListBox1->currentRow();
  if (row < 0)  // the list was just cleared
    return;
  Player1->stop();  // a step of the user's ends playback
  CurrentFrameIndex = std::size_t(row);
  CurrentImage.selectActiveFrame(CurrentFrameIndex);
  repaintPreview();
}
