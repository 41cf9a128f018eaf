#pragma once

class QBrush;

// Light and dark squares of `square` screen pixels, as image editors show transparency: under
// the preview and every thumbnail. Drawn in screen pixels, so the pattern stays the same at
// every zoom.
const QBrush& checkerboard(int square);
