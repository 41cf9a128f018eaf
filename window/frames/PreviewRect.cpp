#include "window/frames/PreviewRect.h"

#include <algorithm>

namespace tindrel {

QRect previewRect(const QRect& area, const QSize& image) {
  const int w = std::min(area.width(), image.width());
  const int h = std::min(area.height(), image.height());
  return {area.left() + (area.width() - w) / 2, area.top() + (area.height() - h) / 2, w, h};
}

}  // namespace tindrel
