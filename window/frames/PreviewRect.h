#pragma once

#include <QRect>
#include <QSize>

namespace tindrel {

// Where the preview draws a frame of `image` size inside `area`. `zoom` 0 fits: the image's own
// size when it fits, else scaled down uniformly to the largest size that fits. A zoom of n
// draws n screen pixels per image pixel. The rectangle is centred with the halving truncated
// toward zero (a zoomed image larger than the area starts before it).
QRect previewRect(const QRect& area, const QSize& image, int zoom = 0);

// The scale the fitted image is drawn at: 1 when it fits, below 1 when it is scaled down.
double fitScale(const QSize& area, const QSize& image);

}  // namespace tindrel
