#pragma once

#include <cstddef>

namespace tindrel {

// Fixed places of the format, shared by the parse and the records that derive offsets from them.
constexpr std::size_t kScreenDescriptorEnd = 13;  // the global colour table starts here
constexpr std::size_t kImageDescriptorSize = 10;  // 0x2C, four 16-bit fields, flags

}  // namespace tindrel
