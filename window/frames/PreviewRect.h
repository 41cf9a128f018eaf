#pragma once

#include <QRect>
#include <QSize>

namespace tindrel {

// Where the preview draws a frame of `image` size inside `area`: each dimension is the image's
// own when it fits and the area's when it does not (squeezed on its own, aspect not kept), and
// the rectangle is centred with the halving truncated toward zero.
QRect previewRect(const QRect& area, const QSize& image);

}  // namespace tindrel
