#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "imaging/Result.h"

namespace tindrel {

// Writes `size` bytes to a temporary file in the target's folder, then renames it over `path`:
// the target is either the old file or the whole new one, a symbolic link at `path` is replaced
// rather than followed, and on failure no temporary file is left behind.
Result writeFileAtomically(const std::string& path, const std::uint8_t* data, std::size_t size);

}  // namespace tindrel
