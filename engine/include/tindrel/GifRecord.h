#pragma once

#include <string>

#include "tindrel/FramePlan.h"
#include "tindrel/Result.h"

namespace tindrel {

// The frames.json record a split of the GIF at `path` would write (the frames of `plan`, each
// with its pixel hash, docs/frames-json.md), as one line of JSON in *line; writes nothing. A
// failure says why the GIF could not be read.
Result describeGifRecordLine(const std::string& path, const FramePlan& plan, std::string* line);

}  // namespace tindrel
