/*
 * Turns an opened image and its path into the short texts of a properties list. The size on disk
 * comes from the path and the rest from the image. Without frames the list stops after the file's
 * size and the format name, since pixels, play time and loops would have nothing to describe.
 */
#include "frames/FileFacts.h"

#include <QFileInfo>
#include <QLocale>

#include "common/Counted.h"
#include "frames/FrameTiming.h"

namespace tindrel {
namespace {

QString formatName(const FrameImage& image) {
  switch (image.format()) {
    case FrameImage::Format::Gif:
      return QStringLiteral("GIF");
    case FrameImage::Format::Png:
      return image.animated() ? QStringLiteral("APNG") : QStringLiteral("PNG");
    case FrameImage::Format::WebP:
      return image.animated() ? QStringLiteral("animated WebP") : QStringLiteral("WebP");
    case FrameImage::Format::Avif:
      return image.animated() ? QStringLiteral("animated AVIF") : QStringLiteral("AVIF");
    case FrameImage::Format::None:
      break;
  }
  return QStringLiteral("not a readable image");
}

}  // namespace

QString durationText(std::uint64_t milliseconds) {
  if (milliseconds < 1000)
    return QStringLiteral("%1 ms").arg(milliseconds);
  if (milliseconds < 60'000)
    return QStringLiteral("%1 s").arg(QLocale().toString(double(milliseconds) / 1000, 'f', 1));
  // Whole seconds, the rest cut off: 80,900 ms gives 80,900 / 60,000 = 1 min and 80 % 60 = 20 s.
  return QStringLiteral("%1 min %2 s").arg(milliseconds / 60'000).arg(milliseconds / 1000 % 60);
}

QStringList fileFacts(const FrameImage& image, const QString& path) {
  QStringList facts;
  if (image.frameCount() > 0)
    facts.append(QStringLiteral("%1 \u00d7 %2 px").arg(image.width()).arg(image.height()));
  facts.append(
      QLocale().formattedDataSize(QFileInfo(path).size(), 1, QLocale::DataSizeTraditionalFormat));
  facts.append(formatName(image));
  if (image.frameCount() == 0)
    return facts;
  facts.append(counted(image.frameCount(), QStringLiteral("frame"), QStringLiteral("frames")));
  // One pass through the frames, whatever the loop count says; 64 bits leave room for the sum of
  // many long delays.
  std::uint64_t played = 0;
  for (std::size_t i = 0; i < image.frameCount(); ++i)
    played += image.framePlayedDelayMs(i);
  facts.append(QStringLiteral("plays ") + durationText(played));
  facts.append(loopText(image.loopCount()));
  return facts;
}

}  // namespace tindrel
