#pragma once

#include <cstddef>
#include <cstdint>

struct libdeflate_compressor;

namespace tindrel {

// This thread's libdeflate compressor for `level` (0..12, clamped), made on first use and kept
// for the thread's life: making one costs more than compressing a small frame, and the
// writer runs on several threads at once. nullptr when out of memory.
libdeflate_compressor* threadCompressor(int level);

}  // namespace tindrel
