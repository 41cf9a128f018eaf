// Decoding and composing speed, and memory, for whole GIFs.
//
//   bench_engine_sweep [--runs N] GIF...
//
// For each GIF, every phase runs in a child process of its own (so its peak memory is its
// own), N times (default 3), and the best run is printed:
//   open      parse the file (index of frames, no pixels)
//   forward   compose every frame, first to last
//   backward  compose every frame, last to first (what the split does)
//   fwd+png   forward, each frame PNG-encoded as the split does it (one thread)
// Times are wall-clock milliseconds, with the CPU time of the same run beside them; "decoded"
// counts frame decodes (a backward walk that re-decoded nothing shows the frame count).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/CpuTime.h"
#include "bench/RunsOption.h"
#include "engine/compose/FrameCursor.h"
#include "engine/gif/GifFile.h"
#include "engine/png/PngWriter.h"

namespace {

using tindrel::FrameCursor;
using tindrel::GifFile;

enum class Phase { Open, Forward, Backward, ForwardPng };
const char* const kPhaseNames[] = {"open", "forward", "backward", "fwd+png"};

struct Measurement {
  double wallMs = 0;
  double cpuMs = 0;
  double peakMiB = 0;
  long decoded = 0;
  long pngBytes = 0;
};

// What the split needs of a frame: the palette form when there is one, else RGBA.
void touchFrame(FrameCursor& cursor, bool encode, long& pngBytes) {
  if (const tindrel::IndexedImage* indexed = cursor.indexed()) {
    if (encode)
      pngBytes += long(tindrel::encodePng(*indexed).size());
  } else {
    const tindrel::RgbaImage& rgba = cursor.rgba();
    if (encode)
      pngBytes += long(tindrel::encodePng(rgba).size());
  }
}

// Runs in the child: returns decodes and PNG bytes through `out`.
void runPhase(const std::string& path, Phase phase, Measurement& out) {
  const auto start = std::chrono::steady_clock::now();
  std::shared_ptr<const GifFile> file;
  if (!GifFile::open(path, file))
    std::exit(3);
  if (phase != Phase::Open) {
    FrameCursor cursor(file);
    const std::size_t n = file->frameCount();
    for (std::size_t k = 0; k < n; ++k) {
      cursor.select(phase == Phase::Backward ? n - 1 - k : k);
      touchFrame(cursor, phase == Phase::ForwardPng, out.pngBytes);
    }
    out.decoded = long(cursor.framesDecoded());
  }
  out.wallMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

bool measure(const std::string& path, Phase phase, Measurement& result) {
  int channel[2];
  if (pipe(channel) != 0)
    return false;
  const pid_t child = fork();
  if (child < 0)
    return false;
  if (child == 0) {
    close(channel[0]);
    Measurement m;
    runPhase(path, phase, m);
    const ssize_t written = write(channel[1], &m, sizeof m);
    _exit(written == ssize_t(sizeof m) ? 0 : 4);
  }
  close(channel[1]);
  Measurement m;
  const ssize_t got = read(channel[0], &m, sizeof m);
  close(channel[0]);
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  if (got != ssize_t(sizeof m) || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return false;
  // The child's CPU includes reading the file; small next to decoding, same for every phase.
  m.cpuMs = usageCpuMs(usage);
  m.peakMiB = double(usage.ru_maxrss) / 1024.0;
  result = m;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 3;
  const std::vector<std::string> gifs = filesAndRuns(argc, argv, &runs);
  if (gifs.empty())
    return 2;
  for (const std::string& path : gifs) {
    std::shared_ptr<const GifFile> file;
    const tindrel::Result parsed = GifFile::open(path, file);
    if (!parsed) {
      std::printf("%s: %s\n", path.c_str(), parsed.reason().c_str());
      continue;
    }
    std::printf("%s: %zu frames, %ux%u, %.1f MiB, composed as %s\n", path.c_str(),
                file->frameCount(), file->width(), file->height(),
                double(file->source().size()) / (1 << 20),
                file->canvasPalette().indexed() ? "palette indices" : "RGBA");
    file.reset();
    std::printf("  %-9s %10s %10s %9s %8s %10s\n", "phase", "wall ms", "cpu ms", "peak MiB",
                "decoded", "png MiB");
    double forwardMs = 0;
    for (Phase phase : {Phase::Open, Phase::Forward, Phase::Backward, Phase::ForwardPng}) {
      Measurement best;
      bool any = false;
      for (int r = 0; r < runs; ++r) {
        Measurement m;
        if (!measure(path, phase, m))
          continue;
        if (!any || m.wallMs < best.wallMs)
          best = m;
        any = true;
      }
      if (!any) {
        std::printf("  %-9s failed\n", kPhaseNames[int(phase)]);
        continue;
      }
      if (phase == Phase::Forward)
        forwardMs = best.wallMs;
      std::printf("  %-9s %10.1f %10.1f %9.1f %8ld %10.2f", kPhaseNames[int(phase)], best.wallMs,
                  best.cpuMs, best.peakMiB, best.decoded, double(best.pngBytes) / (1 << 20));
      if (phase == Phase::Backward && forwardMs > 0) {
        std::printf("   backward/forward %.2f", best.wallMs / forwardMs);
      }
      std::printf("\n");
    }
  }
  return 0;
}
