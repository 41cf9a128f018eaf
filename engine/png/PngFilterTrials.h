#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tindrel {

// --compression smallest: the zlib stream of the scanlines filtered each way worth trying,
// compressed whole at `level`, the smallest kept. The ways are None and the better at level 1
// of Paeth and the per-row choice (Adaptive); one that level 1 leaves more than a seventh behind
// the best is not tried at `level` (None on screen captures, the filters on dithered video),
// since the deep level has never closed such a gap on the benchmark GIFs. Deep levels rank the
// filters otherwise than level 1 does: on the 1280x720 render level 12 writes Paeth or Adaptive
// rows 4-5 % smaller than unfiltered ones, which level 1 and a sample of rows both rank the other
// way. `scanlines` lie as for filterScanlines, unfiltered, and are left so. Empty when no
// compressor could be made.
std::vector<std::uint8_t> smallestFilteredStream(const std::uint8_t* scanlines,
                                                 std::size_t rowBytes,
                                                 std::uint32_t height,
                                                 unsigned bytesPerPixel,
                                                 int level);

}  // namespace tindrel
