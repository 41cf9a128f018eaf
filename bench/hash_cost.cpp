// What the frames' pixel hashes (frames.json rgbaXxh128) cost a split: the same split with and
// without them, alternating in one run so that both see the same load; and the hashes alone,
// one-shot per frame (pixelHashOf) and through FrameHashMemo (what the split's workers use).
// Usage: bench_hash_cost GIF [RUNS] [OUT_DIR]   (default 9 runs; CPU ms of the whole process)

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "bench/CpuTime.h"
#include "engine/hash/FrameHashMemo.h"
#include "tindrel/Engine.h"

namespace {

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The spread of the middle half: what two runs of the same work differ by.
double quartileSpread(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() * 3 / 4] - values[values.size() / 4];
}

double splitCpuMs(const tindrel::FrameImage& image,
                  const std::string& out,
                  unsigned workers,
                  bool hash) {
  for (const auto& entry : std::filesystem::directory_iterator(out))
    std::filesystem::remove_all(entry.path());
  const double start = processCpuMs();
  tindrel::EncoderPool pool(workers);
  tindrel::FrameOrder frames;
  for (std::size_t i = 0; i < image.frameCount(); ++i)
    frames.append(i);
  tindrel::FrameWriter writer(
      image.file(), std::move(frames),
      [&out](std::size_t, std::size_t frame) { return out + "/" + std::to_string(frame) + ".png"; },
      pool);
  if (hash)
    writer.hashPixels();
  while (!writer.done())
    writer.step();
  if (writer.finish().written != image.frameCount())
    std::fprintf(stderr, "split failed\n");
  return processCpuMs() - start;
}

struct HashesAlone {
  double oneShot;  // pixelHashOf() of each frame
  double memo;     // FrameHashMemo in frame order, as a split's workers use it
};

HashesAlone hashesAloneCpuMs(const std::string& gif) {
  tindrel::FrameImage image = tindrel::FrameImage::open(gif);
  std::vector<tindrel::IndexedImage> indexed;
  std::vector<tindrel::RgbaImage> rgba;
  for (std::size_t i = 0; i < image.frameCount(); ++i) {
    image.selectActiveFrame(i);
    if (const tindrel::IndexedImage* frame = image.activeFrameIndexed())
      indexed.push_back(*frame);
    else
      rgba.push_back(image.activeFrame());
  }
  std::uint64_t sink = 0;
  double start = processCpuMs();
  for (const auto& frame : indexed)
    sink += tindrel::pixelHashOf(frame).low;
  for (const auto& frame : rgba)
    sink += tindrel::pixelHashOf(frame).low;
  HashesAlone spent{processCpuMs() - start, 0};
  start = processCpuMs();
  tindrel::FrameHashMemo memo;
  for (const auto& frame : indexed)
    sink -= memo.hash(frame).low;
  for (const auto& frame : rgba)
    sink -= tindrel::pixelHashOf(frame).low;
  spent.memo = processCpuMs() - start;
  if (sink != 0)
    std::fprintf(stderr, "the memo's hashes differ\n");
  return spent;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s GIF [RUNS] [OUT_DIR]\n", argv[0]);
    return 2;
  }
  const std::string gif = argv[1];
  const int runs = argc > 2 ? std::max(3, std::atoi(argv[2])) : 9;
  const std::string out = argc > 3 ? argv[3] : "/tmp/tindrel-bench-hash";
  std::filesystem::create_directories(out);
  const tindrel::FrameImage image = tindrel::FrameImage::open(gif);
  if (image.frameCount() == 0) {
    std::fprintf(stderr, "not a readable image: %s\n", image.loadResult().reason().c_str());
    return 1;
  }
  const unsigned workers = tindrel::EncoderPool::defaultWorkerCount();
  std::vector<double> with, without, oneShot, memo;
  for (int run = 0; run < runs; ++run) {
    // Which goes first alternates too: neither always finds the caches warm.
    const bool hashFirst = run % 2 == 0;
    const double first = splitCpuMs(image, out, workers, hashFirst);
    const double second = splitCpuMs(image, out, workers, !hashFirst);
    with.push_back(hashFirst ? first : second);
    without.push_back(hashFirst ? second : first);
    const HashesAlone alone = hashesAloneCpuMs(gif);
    oneShot.push_back(alone.oneShot);
    memo.push_back(alone.memo);
  }
  for (const auto& entry : std::filesystem::directory_iterator(out))
    std::filesystem::remove_all(entry.path());
  const double w = median(with), wo = median(without);
  std::printf("%s: %zu frames, %ux%u, %u workers, median of %d alternating runs (CPU ms)\n",
              gif.c_str(), image.frameCount(), image.width(), image.height(), workers, runs);
  std::printf("split with hashes      %8.1f  (middle-half spread %.1f)\n", w, quartileSpread(with));
  std::printf("split without hashes   %8.1f  (middle-half spread %.1f)\n", wo,
              quartileSpread(without));
  std::printf("difference             %8.1f  (%+.1f %%)\n", w - wo, 100.0 * (w - wo) / wo);
  std::printf("hashes alone, one-shot %8.1f  (middle-half spread %.1f)\n", median(oneShot),
              quartileSpread(oneShot));
  std::printf("hashes alone, memo     %8.1f  (middle-half spread %.1f)\n", median(memo),
              quartileSpread(memo));
  return 0;
}
