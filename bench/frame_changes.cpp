// What counting the changed pixels of every frame costs, beside composing the frames alone.
//
//   bench_frame_changes [--runs N] FILE...
//
// For each file, the best CPU time of N runs (default 5) of: composing every frame first to last
// (what any walk pays), and changedPixelCounts() (the same walk plus a copy and a compare per
// frame), the walk a split's record adds to (FrameNeighbour: a copy and a compare of palette
// indices per frame, on the thread that composes), and what bigChangeThreshold() and the jumps
// find in the counts.
#include <algorithm>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "bench/CpuTime.h"
#include "bench/RunsOption.h"
#include "engine/compose/FrameNeighbour.h"
#include "tindrel/FrameChanges.h"
#include "tindrel/FrameImage.h"

int main(int argc, char** argv) {
  int runs = 5;
  const std::vector<std::string> files = filesAndRuns(argc, argv, &runs);
  if (files.empty())
    return 2;
  std::printf("%-28s %6s %9s %10s %10s %10s %10s %8s %8s %10s\n", "file", "frames", "canvas",
              "walk ms", "counts ms", "record ms", "threshold", "median", "first N", "largest M");
  for (const std::string& path : files) {
    const tindrel::FrameImage opened = tindrel::FrameImage::open(path);
    if (!opened.loadResult()) {
      std::fprintf(stderr, "%s: %s\n", path.c_str(), opened.loadResult().reason().c_str());
      return 1;
    }
    const std::size_t n = opened.frameCount();
    double walk = std::numeric_limits<double>::max();
    double counting = walk;
    double recording = walk;
    std::vector<std::uint64_t> counts;
    for (int r = 0; r < runs; ++r) {
      double start = threadCpuMs();
      tindrel::FrameImage image(opened.file());
      for (std::size_t i = 0; i < n; ++i) {
        image.selectActiveFrame(i);
        (void)image.activeFrame();
      }
      walk = std::min(walk, threadCpuMs() - start);
      start = threadCpuMs();
      tindrel::FrameImage recorded(opened.file());
      tindrel::FrameNeighbour neighbour;
      std::vector<std::optional<std::uint64_t>> changed;
      for (std::size_t i = 0; i < n; ++i) {
        recorded.selectActiveFrame(i);
        if (!recorded.activeFrameIndexed())
          (void)recorded.activeFrame();
        neighbour.next(i, recorded, &changed);
      }
      recording = std::min(recording, threadCpuMs() - start);
      start = threadCpuMs();
      counts = *tindrel::changedPixelCounts(opened.file());
      counting = std::min(counting, threadCpuMs() - start);
    }
    const std::uint64_t threshold = tindrel::bigChangeThreshold(counts);
    std::vector<std::uint64_t> sorted(counts.begin() + (n > 1 ? 1 : 0), counts.end());
    std::sort(sorted.begin(), sorted.end());
    const std::uint64_t median = sorted.empty() ? 0 : sorted[(sorted.size() - 1) / 2];
    const std::optional<std::size_t> next = tindrel::nextBigChange(counts, 0, 1, threshold);
    const std::optional<std::size_t> largest = tindrel::largestChange(counts);
    const std::string name = fileNameOf(path);
    std::printf("%-28s %6zu %4ux%-4u %10.1f %10.1f %10.1f %10llu %8llu %8lld %10lld\n",
                name.c_str(), n, opened.width(), opened.height(), walk, counting, recording,
                static_cast<unsigned long long>(threshold), static_cast<unsigned long long>(median),
                next ? static_cast<long long>(*next) : -1LL,
                largest ? static_cast<long long>(*largest) : -1LL);
  }
  return 0;
}
