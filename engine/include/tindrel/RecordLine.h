#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tindrel/FramePlan.h"
#include "tindrel/ImageFile.h"
#include "tindrel/Result.h"

namespace tindrel {

// The frames.json record that a split of the GIF at `path` with `plan` would write, each frame
// with its pixel hash, as one JSON line (no newline) in *line; no file is written.
Result framesRecordLineOf(const std::string& path, const FramePlan& plan, std::string* line);

// The frames at `indices` of an opened file (each below its frame count, in rising order), as
// frames.json lists them, pixel hashes included, as one JSON array (no newline). A frame's
// changedPixels is there when the frame before it is listed just before it.
std::string frameRecordsLineOf(const ImageFile& file, const std::vector<std::size_t>& indices);

}  // namespace tindrel
