#pragma once

#include <cstddef>
#include <string>

#include "tindrel/FrameWriter.h"
#include "tindrel/Result.h"

namespace tindrel {

// How the split of one GIF ended.
struct GifSplitSummary {
  std::string gifPath;
  std::string folder;
  std::size_t frameCount = 0;
  WriteSummary frames;
  Result result;            // ok when every frame was written
  std::string failurePath;  // what a failure is about: the GIF, its folder or a frame file
};

}  // namespace tindrel
