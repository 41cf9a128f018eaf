// Split speed against its floor (decoding and composing alone), in both orders and with
// several worker counts. Usage: bench_split_speed GIF [RUNS] [OUT_DIR]
// Prints the median of RUNS runs (default 5) of each; OUT_DIR (default: a folder under /tmp)
// receives the PNG files and is emptied between runs.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/CpuTime.h"
#include "tindrel/Engine.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Timing {
  double wallMs;
  double cpuMs;
};

// Calls prepare before each run, outside the timed part. Needs runs >= 1, or there is no middle
// element to return.
Timing median(int runs, const std::function<void()>& prepare, const std::function<void()>& work) {
  std::vector<double> walls, cpus;
  for (int i = 0; i < runs; ++i) {
    prepare();
    const auto start = Clock::now();
    const double cpuStart = processCpuMs();
    work();
    // The CPU clock starts last and stops first, so reading it falls inside the wall time and not
    // the other way round.
    cpus.push_back(processCpuMs() - cpuStart);
    walls.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(walls.begin(), walls.end());
  std::sort(cpus.begin(), cpus.end());
  // The two lists are sorted apart, so the wall and CPU medians may come from different runs. With
  // 5 runs this is the third value, with 4 the upper of the middle two.
  return {walls[walls.size() / 2], cpus[cpus.size() / 2]};
}

// Touches every pixel row the way a split does: the indexed frame when there is one.
std::size_t composeAll(const std::string& gif, bool backward) {
  // Opened afresh on each call, so every timed run pays for opening and decoding as a split does.
  tindrel::FrameImage image = tindrel::FrameImage::open(gif);
  const std::size_t n = image.frameCount();
  std::size_t bytes = 0;
  for (std::size_t step = 0; step < n; ++step) {
    // With three frames, backward selects 2, 1, 0.
    image.selectActiveFrame(backward ? n - 1 - step : step);
    if (const tindrel::IndexedImage* indexed = image.activeFrameIndexed())
      bytes += indexed->indices.size();
    else
      bytes += image.activeFrame().pixels.size();
  }
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s GIF [RUNS] [OUT_DIR]\n", argv[0]);
    return 2;
  }
  const std::string gif = argv[1];
  // atoi gives 0 for text that is not a number, and max turns that into one run, which median
  // needs.
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const std::string out = argc > 3 ? argv[3] : "/tmp/tindrel-bench-split";
  std::filesystem::create_directories(out);

  const tindrel::FrameImage probe = tindrel::FrameImage::open(gif);
  std::printf("%s: %zu frames, %ux%u; median of %d runs\n", gif.c_str(), probe.frameCount(),
              probe.width(), probe.height(), runs);
  if (probe.frameCount() == 0) {
    std::fprintf(stderr, "not a readable image: %s\n", probe.loadResult().reason().c_str());
    return 1;
  }

  const auto nothing = [] {};
  // Deletes everything inside OUT_DIR, subfolders included, but keeps the folder itself. Whatever
  // was there before the program started goes too, ahead of the first split run.
  const auto emptyOut = [&out] {
    for (const auto& entry : std::filesystem::directory_iterator(out))
      std::filesystem::remove_all(entry.path());
  };
  // Writes no files, so there is nothing to prepare. Its wall time is the base of every ratio
  // printed below.
  const Timing forward = median(runs, nothing, [&] { composeAll(gif, false); });
  const Timing backward = median(runs, nothing, [&] { composeAll(gif, true); });
  std::printf("%-36s %8s %8s\n", "", "wall ms", "CPU ms");
  std::printf("%-36s %8.1f %8.1f\n", "decode+compose forward (floor)", forward.wallMs,
              forward.cpuMs);
  std::printf("%-36s %8.1f %8.1f  %.2fx forward\n", "decode+compose backward", backward.wallMs,
              backward.cpuMs, backward.wallMs / forward.wallMs);

  const unsigned cores = tindrel::EncoderPool::defaultWorkerCount();
  // Goes one past the default worker count, to show whether an extra worker still helps: a default
  // of 4 gives 1 to 5.
  for (unsigned workers = 1; workers <= cores + 1; ++workers) {
    Timing byOrder[2] = {};
    for (int order = 0; order < 2; ++order) {
      const auto splitOrder =
          order == 0 ? tindrel::SplitOrder::FirstToLast : tindrel::SplitOrder::LastToFirst;
      // The pool is built and torn down inside the timed work, so its cost counts in each run. It
      // is declared before the SplitRun that uses it and therefore outlives it.
      byOrder[order] = median(runs, emptyOut, [&] {
        tindrel::EncoderPool pool(workers);
        tindrel::SplitRun run({gif}, out, pool, splitOrder);
        if (!run.finish().allWritten())
          std::fprintf(stderr, "split failed\n");
      });
      const std::string label = "split, " + std::to_string(workers) + " worker(s), " +
                                (order == 0 ? "first to last" : "last to first");
      std::printf("%-36s %8.1f %8.1f  %.2fx floor", label.c_str(), byOrder[order].wallMs,
                  byOrder[order].cpuMs, byOrder[order].wallMs / forward.wallMs);
      // Needs both orders, so it is added to the second line only, once byOrder[0] is known.
      if (order == 1)
        std::printf(", %.2fx first to last", byOrder[1].wallMs / byOrder[0].wallMs);
      std::printf("\n");
    }
  }
  // Clears away the output of the last run, since the other calls come only before a run.
  emptyOut();
  return 0;
}
