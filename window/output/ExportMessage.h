#pragma once

#include <QString>

#include "engine/Engine.h"

namespace tindrel {

// The message an export ends with: "Save Successful" when every file was written (also when there
// was nothing to write), otherwise how many of how many failed and the first failure's path and
// reason, so a failure is never reported as success.
QString exportMessage(const WriteSummary& summary);

}  // namespace tindrel
