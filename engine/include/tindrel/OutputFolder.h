#pragma once

#include <string>

#include "tindrel/Result.h"

namespace tindrel {

// Makes the output folder and any missing parents. Fails (WriteFailed, the reason without the
// path: "folder not writable (...)") when it cannot be made or a file of that name is in the way.
Result makeOutputFolder(const std::string& folder);

}  // namespace tindrel
