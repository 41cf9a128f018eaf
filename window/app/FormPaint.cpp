/*
 * Draws CurrentImage's active frame into the rectangle that previewRect works out from the panel's
 * and the image's sizes.
 */
#include <QImage>
#include <QPainter>

#include "window/app/Unit1.h"
#include "window/frames/PreviewRect.h"

void TForm1::FormPaint() {
  const tindrel::RgbaImage& frame = CurrentImage.activeFrame();
  const QRect target = tindrel::previewRect(
      Panel2->rect(), QSize(int(CurrentImage.width()), int(CurrentImage.height())));
  // Tested before the pixels are wrapped and the painter opened, so an empty frame or target draws
  // nothing.
  if (frame.empty() || target.isEmpty())
    return;
  // Wraps the frame's pixels without copying them; straight alpha, as the engine keeps it.
  const QImage picture(frame.pixels.data(), int(frame.width), int(frame.height),
                       qsizetype(frame.stride()), QImage::Format_RGBA8888);
  QPainter painter(Panel2);
  // Smoothing matters only when drawImage has to scale: a 200x100 picture in a 200x100 target goes
  // without it.
  if (target.size() != picture.size())
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, picture);
}
