#pragma once

#include <cstddef>
#include <cstdint>

namespace tindrel {

// PNG row filters; Adaptive picks per row the one whose output has the smallest sum of absolute
// (signed) bytes, the usual heuristic.
enum class PngRowFilter { None, Sub, Up, Average, Paeth, Adaptive };

// Filters scanlines in place. They lie as `height` rows of 1 + rowBytes bytes: the first byte
// of each row receives the filter type, the rest holds the row's bytes and receives the
// filtered bytes. `bytesPerPixel` is the distance to the byte on the left (1 below 8 bits).
void filterScanlines(std::uint8_t* scanlines,
                     std::size_t rowBytes,
                     std::uint32_t height,
                     unsigned bytesPerPixel,
                     PngRowFilter filter);

}  // namespace tindrel
