#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/io/Result.h"

namespace tindrel {

// Reads a whole regular file. Failures say why: missing, a folder, not permitted, too large.
Result readWholeFile(const std::string& path, std::vector<std::uint8_t>& out);

}  // namespace tindrel
