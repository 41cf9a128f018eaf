#pragma once

#include "tindrel/FrameNameTemplate.h"
#include "tindrel/FrameSelection.h"

namespace tindrel {

// Last to first is the window's order; tindrel-split walks first to last, which holds no
// encoded files back (a stop then leaves the first frames).
enum class SplitOrder { LastToFirst, FirstToLast };

// Which frames a split writes and under which names; by default every frame as <i>.png.
struct FramePlan {
  FrameSelection frames;
  FrameNameTemplate names;
};

}  // namespace tindrel
