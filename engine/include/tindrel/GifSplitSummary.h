#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "tindrel/EarlyEnd.h"
#include "tindrel/FrameWriter.h"
#include "tindrel/Result.h"

namespace tindrel {

// How the split of one GIF ended.
struct GifSplitSummary {
  std::string gifPath;
  std::string folder;
  std::size_t frameCount = 0;
  WriteSummary frames;
  // Frames not written as files of their own (--duplicates merge or once): frames.json names the
  // file of an equal frame for each.
  std::size_t merged = 0;
  std::size_t sheetPages = 0;  // pages of the sprite sheet written (--sheet)
  Result result;               // ok when every frame was written
  std::string failurePath;     // what a failure is about: the GIF, its folder or a frame file
  // The GIF is cut short: its frames were written as far as it goes (a browser shows the same),
  // and frames.json says so. A split can succeed and still have this.
  std::optional<EarlyEnd> endsEarly;
  // What the frame list names past the file's last frame ("40,16-30/2"): not written.
  std::string framesPastEnd;
};

}  // namespace tindrel
