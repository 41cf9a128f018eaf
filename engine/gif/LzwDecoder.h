#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tindrel {

// Decodes the first `pixels` palette indices of a frame's LZW data into `out` (resized to
// `pixels`). `pixels` must be at most what countLzwPixels() found sound for the same data:
// then every code read is defined and the indices are the ones giflib gives, several times
// faster (a code's string is copied from where it last appeared in the output instead of
// being walked through the table). False, with `out` unspecified, if the data is not as sound
// as promised; the caller then decodes the frame another way. `scratch` holds the data bytes
// without their block lengths.
bool decodeLzw(const std::uint8_t* bytes,
               std::size_t size,
               std::size_t firstBlock,
               int minCodeSize,
               std::uint64_t pixels,
               std::vector<std::uint8_t>& scratch,
               std::vector<std::uint8_t>& out);

// The same in one pass for data not counted before: decodes until `limit` indices or to where
// countLzwPixels() stops (the end code, a bad code, the end of the data), and returns how many
// it decoded, which is what countLzwPixels() returns for the same data and limit. `out` holds
// them.
std::uint64_t decodeSoundLzw(const std::uint8_t* bytes,
                             std::size_t size,
                             std::size_t firstBlock,
                             int minCodeSize,
                             std::uint64_t limit,
                             std::vector<std::uint8_t>& scratch,
                             std::vector<std::uint8_t>& out);

}  // namespace tindrel
