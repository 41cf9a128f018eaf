#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/png/PngRowFilter.h"

namespace tindrel {

// Picks the row filter for a whole picture by trial: bands of rows spread over it are filtered
// with None and with Paeth and compressed quickly; Paeth is chosen only when it saves at least
// a third. `scanlines` are laid out as for filterScanlines and not yet filtered.
PngRowFilter chooseRowFilter(const std::uint8_t* scanlines,
                             std::size_t rowBytes,
                             std::uint32_t height,
                             unsigned bytesPerPixel);

}  // namespace tindrel
