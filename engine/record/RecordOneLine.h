#pragma once

#include <string>

#include "engine/record/FramesRecord.h"

namespace tindrel {

// The record as frames.json holds it, on one line (for JSON lines output).
std::string framesRecordLine(const FramesRecord& record);

}  // namespace tindrel
