/*
 * Computes where and how large a frame is drawn, as pure functions of area, image and zoom; both
 * public functions share fittedSize, so rectangle and scale agree.
 */
#include "frames/PreviewRect.h"

#include <algorithm>

namespace tindrel {
namespace {

QSize fittedSize(const QSize& area, const QSize& image) {
  if (image.width() <= area.width() && image.height() <= area.height())
    return image;
  // Whichever side hits the area first sets the scale; in 64 bits, as sides reach 65535.
  const qint64 aw = std::max(area.width(), 0), ah = std::max(area.height(), 0);
  const qint64 iw = image.width(), ih = image.height();
  // Compares aw / iw with ah / ih without dividing. An image of 400 x 200 in 100 x 100 gives 20000
  // <= 40000, so width decides: 100 x 50.
  if (aw * ih <= ah * iw)
    return {int(aw), int(std::max<qint64>(1, ih * aw / iw))};
  return {int(std::max<qint64>(1, iw * ah / ih)), int(ah)};
}

}  // namespace

QRect previewRect(const QRect& area, const QSize& image, int zoom) {
  QSize drawn = zoom > 0 ? image * zoom : fittedSize(area.size(), image);
  if (area.isEmpty())
    drawn = QSize(0, 0);
  return {area.left() + (area.width() - drawn.width()) / 2,
          area.top() + (area.height() - drawn.height()) / 2, drawn.width(), drawn.height()};
}

double fitScale(const QSize& area, const QSize& image) {
  if (image.isEmpty())
    return 1.0;
  return double(fittedSize(area, image).width()) / image.width();
}

}  // namespace tindrel
