#pragma once

#include "engine/record/FramesRecord.h"

namespace tindrel {

class ImageFile;

// Sets each listed frame's rgbaXxh128, and its changedPixels when the frame before it is listed
// just before it (or it is frame 0), composing the frames of `file` in order.
void addPixelHashes(const ImageFile& file, FramesRecord* record);

}  // namespace tindrel
