#pragma once

#include <avif/avif.h>

#include "tindrel/RgbaImage.h"

namespace tindrel {

// `image` (a decoded AV1 frame, any depth, subsampling and range) as the straight 8-bit RGBA the
// browser shows: docs/decoding.md says how that differs from libavif's own conversion. `image`
// is taken as limited range whatever it says (its range field is changed). False when libavif
// cannot convert it.
bool browserRgba(avifImage& image, RgbaImage& out);

}  // namespace tindrel
