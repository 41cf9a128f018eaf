// The shown frame leaves the window as a PNG: Ctrl+C puts it on the clipboard, dragging the
// preview drops it as a file (into a file manager or a chat window).
#include <QBuffer>
#include <QClipboard>
#include <QDrag>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QShortcut>
#include <QUrl>

#include "app/Unit1.h"
#include "frames/PreviewCanvas.h"

namespace {

// A deep copy in straight alpha, as the engine keeps it: the PNG keeps every pixel's alpha.
QImage toQImage(const tindrel::RgbaImage& frame) {
  return QImage(frame.pixels.data(), int(frame.width), int(frame.height), qsizetype(frame.stride()),
                QImage::Format_RGBA8888)
      .copy();
}

QByteArray pngBytes(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

}  // namespace

void TForm1::connectCopyCommands() {
  auto* copy = new QShortcut(QKeySequence::Copy, this);
  connect(copy, &QShortcut::activated, this, &TForm1::copyShownFrame);
  connect(Panel2, &PreviewCanvas::dragRequested, this, [this] {
    std::unique_ptr<QMimeData> mime = shownFrameMimeData(true);
    if (!mime)
      return;
    auto* drag = new QDrag(Panel2);  // owned by Qt, deleted after the drop
    drag->setMimeData(mime.release());
    drag->exec(Qt::CopyAction);
  });
}

const tindrel::RgbaImage& TForm1::shownPicture() const {
  return shown_->picture();
}

std::unique_ptr<QMimeData> TForm1::shownFrameMimeData(bool asFile) {
  if (FrameCount == 0)
    return nullptr;
  const QImage image = toQImage(shown_->pixels());
  const QByteArray png = pngBytes(image);
  auto mime = std::make_unique<QMimeData>();
  mime->setData(QStringLiteral("image/png"), png);
  mime->setImageData(image);
  if (asFile && dragFolder_.isValid()) {
    // Named as "Save Selected Frames" proposes, so the dropped file says where it came from.
    const QString stem = shownGifPath_.isEmpty() ? QStringLiteral("frame")
                                                 : QFileInfo(shownGifPath_).completeBaseName();
    const QString path =
        dragFolder_.filePath(QStringLiteral("%1-%2.png").arg(stem).arg(shown_->index() + 1));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(png) == png.size())
      mime->setUrls({QUrl::fromLocalFile(path)});
  }
  return mime;
}

void TForm1::copyShownFrame() {
  if (std::unique_ptr<QMimeData> mime = shownFrameMimeData(false))
    QGuiApplication::clipboard()->setMimeData(mime.release());
}
