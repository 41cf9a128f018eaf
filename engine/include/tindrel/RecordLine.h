#pragma once

#include <string>

#include "tindrel/FramePlan.h"
#include "tindrel/Result.h"

namespace tindrel {

// The frames.json record that a split of the GIF at `path` with `plan` would write, each frame
// with its pixel hash, as one JSON line (no newline) in *line; no file is written.
Result framesRecordLineOf(const std::string& path, const FramePlan& plan, std::string* line);

}  // namespace tindrel
