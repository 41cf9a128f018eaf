#pragma once

#include "engine/gif/GifFile.h"
#include "engine/io/SourceFile.h"

namespace tindrel {

// The file stops before its trailer: inside the last frame's data, or right after it. Its
// frames are what could be read; the rest of the animation is missing.
inline bool endsEarly(const GifFile& file) {
  if (file.frameCount() == 0)
    return false;
  const GifFrameRecord last = file.frame(file.frameCount() - 1);
  return last.lastBlock != 0 || last.dataEnd >= file.source().size();
}

}  // namespace tindrel
