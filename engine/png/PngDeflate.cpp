/*
 * Keeps one lazily made compressor per level in a thread-local table, so callers borrow the
 * pointer and must not free it.
 */
#include "engine/png/PngDeflate.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <memory>

namespace tindrel {
namespace {

struct CompressorFree {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

}  // namespace

libdeflate_compressor* threadCompressor(int level) {
  thread_local std::array<std::unique_ptr<libdeflate_compressor, CompressorFree>, 13> cache;
  level = std::clamp(level, 0, 12);
  auto& slot = cache[std::size_t(level)];
  // A failed allocation leaves the slot empty, so the next call tries again.
  if (!slot)
    slot.reset(libdeflate_alloc_compressor(level));
  return slot.get();
}

}  // namespace tindrel
