// Composition speed of the APNG and WebP readers, without writing anything.
//
//   bench_anim_compose [--runs N] FILE...
//
// Opens each file (which decodes every frame once, to find one that does not decode) and
// composes every frame first to last, then last to first on a fresh cursor (random access
// restarting from frames that need no history), N times (default 5), and prints the best CPU
// time of the opening and of each walk, per frame and in canvas megapixels per second.
#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>

#include "bench/CpuTime.h"
#include "bench/RunsOption.h"
#include "engine/anim/AnimCursor.h"
#include "engine/anim/AnimFile.h"
#include "engine/input/OpenAnimation.h"

int main(int argc, char** argv) {
  int runs = 5;
  const std::vector<std::string> files = filesAndRuns(argc, argv, &runs);
  if (files.empty())
    return 2;
  std::printf("%-28s %6s %9s %10s %10s %10s %10s %10s\n", "file", "frames", "canvas", "open ms",
              "fwd ms", "fwd MP/s", "back ms", "decodes");
  for (const std::string& path : files) {
    std::shared_ptr<const tindrel::AnimFile> file;
    const tindrel::Result opened = tindrel::openAnimationFile(path, file);
    if (!opened) {
      std::fprintf(stderr, "%s: %s\n", path.c_str(), opened.reason().c_str());
      return 1;
    }
    const std::size_t n = file->frameCount();
    double opening = std::numeric_limits<double>::max();
    double forward = opening;
    double backward = forward;
    std::size_t backDecodes = 0;
    for (int r = 0; r < runs; ++r) {
      double start = threadCpuMs();
      std::shared_ptr<const tindrel::AnimFile> again;
      (void)tindrel::openAnimationFile(path, again);
      opening = std::min(opening, threadCpuMs() - start);
      start = threadCpuMs();
      tindrel::AnimCursor cursor(file);
      for (std::size_t i = 0; i < n; ++i)
        cursor.compose(i);
      forward = std::min(forward, threadCpuMs() - start);
      start = threadCpuMs();
      tindrel::AnimCursor back(file);
      for (std::size_t i = n; i-- > 0;)
        back.compose(i);
      backward = std::min(backward, threadCpuMs() - start);
      backDecodes = back.framesDecoded();
    }
    const double megapixels = double(file->width()) * file->height() * double(n) / 1e6;
    const std::string name = fileNameOf(path);
    std::printf("%-28s %6zu %4ux%-4u %10.1f %10.1f %10.1f %10.1f %10zu\n", name.c_str(), n,
                file->width(), file->height(), opening, forward, megapixels / (forward / 1e3),
                backward, backDecodes);
  }
  return 0;
}
