// libFuzzer target over the animated PNG, WebP and AVIF readers: open from bytes, compose every
// frame in order, then again last to first on a second cursor (random access restarts from frames
// that need no history). Besides crashes, sanitizer reports and hangs, it aborts on lies: a
// composed canvas of the wrong size, a frame outside the canvas, or a frame reached backwards that
// differs from the same frame reached in order.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/anim/AnimCursor.h"
#include "engine/anim/AnimFile.h"
#include "engine/input/OpenAnimation.h"

namespace {

// Pixels composed per input, so that each run stays quick.
constexpr std::uint64_t kPixelBudget = std::uint64_t(1) << 20;

[[noreturn]] void lie(const char* what, std::size_t index) {
  std::fprintf(stderr, "engine lied: %s (frame %zu)\n", what, index);
  std::abort();
}

std::uint64_t fingerprint(const tindrel::RgbaImage& frame) {
  std::uint64_t hash = 1469598103934665603ull;  // FNV-1a
  for (const std::uint8_t byte : frame.pixels)
    hash = (hash ^ byte) * 1099511628211ull;
  return hash;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::shared_ptr<const tindrel::AnimFile> file;
  if (!tindrel::openAnimation(std::vector<std::uint8_t>(data, data + size), file))
    return 0;
  const std::uint64_t canvas = std::uint64_t(file->width()) * file->height();
  if (file->frameCount() == 0 || canvas == 0)
    lie("opened without frames or canvas", 0);
  for (std::size_t i = 0; i < file->frameCount(); ++i) {
    const tindrel::AnimFrameInfo& f = file->frame(i);
    if (f.width == 0 || f.height == 0 || std::uint64_t(f.left) + f.width > file->width() ||
        std::uint64_t(f.top) + f.height > file->height())
      lie("frame outside the canvas", i);
  }
  const std::size_t frames =
      std::size_t(std::min<std::uint64_t>(file->frameCount(), kPixelBudget / 2 / canvas));
  tindrel::AnimCursor forward(file);
  std::vector<std::uint64_t> prints;
  for (std::size_t i = 0; i < frames; ++i) {
    const tindrel::RgbaImage& image = forward.compose(i);
    if (image.width != file->width() || image.height != file->height() ||
        image.pixels.size() != canvas * 4)
      lie("composed canvas of the wrong size", i);
    prints.push_back(fingerprint(image));
  }
  tindrel::AnimCursor backward(file);
  for (std::size_t i = frames; i-- > 0;) {
    if (fingerprint(backward.compose(i)) != prints[i])
      lie("frame reached backwards differs", i);
  }
  return 0;
}
