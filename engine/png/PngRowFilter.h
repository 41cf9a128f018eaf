#pragma once

#include <cstddef>
#include <cstdint>

namespace tindrel {

// PNG row filters, in the order of their type bytes. Adaptive picks per row the one whose output
// has the smallest sum of absolute (signed) bytes, the usual heuristic for truecolour. Sampled
// picks one filter for every row from a sample of rows (engine/png/PngFilterChoice.h): for
// palette rows it compresses the sample with None and with Paeth, since palette indices are no
// quantities and only a trial tells a dithered frame (None) from a screen capture (Paeth); for
// truecolour rows it takes Sub, Up or Paeth by the usual heuristic. Tried compresses a palette
// picture whole each way worth trying and keeps the smallest (engine/png/PngFilterTrials.h);
// truecolour pictures, several times the bytes, take it as Sampled.
enum class PngRowFilter { None, Sub, Up, Average, Paeth, Adaptive, Sampled, Tried };

// Writes row `cur` filtered with a fixed filter (None..Paeth) into `out`; `prev` is the row
// above, all zeros for the first row.
void filterRow(PngRowFilter filter,
               const std::uint8_t* cur,
               const std::uint8_t* prev,
               std::uint8_t* out,
               std::size_t rowBytes,
               std::size_t bytesPerPixel);

// Filters scanlines in place. They lie as `height` rows of 1 + rowBytes bytes: the first byte
// of each row receives the filter type, the rest holds the row's bytes and receives the
// filtered bytes. `bytesPerPixel` is the distance to the byte on the left (1 below 8 bits).
// Sampled must have been resolved first (PngFilterChoice.h).
void filterScanlines(std::uint8_t* scanlines,
                     std::size_t rowBytes,
                     std::uint32_t height,
                     unsigned bytesPerPixel,
                     PngRowFilter filter);

}  // namespace tindrel
