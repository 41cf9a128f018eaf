// A canvas of palette indices to RGBA, the work of every frame the Python module hands out:
//   bench_palette_expand [WIDTH HEIGHT]     (default 480 360)
// Prints the best thread CPU time of 200 runs over one canvas each way: a lookup per pixel (the
// plain loop), expandPalette (eight at a time where AVX2 is there) and a copy of a canvas kept as
// RGBA (what composing as RGBA leaves to do for the parts a frame did not paint).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "bench/CpuTime.h"
#include "engine/compose/PaletteExpand.h"

namespace {

template <class Work>
double bestUs(int runs, Work work) {
  double best = 1e300;
  for (int r = 0; r < runs; ++r) {
    const double start = threadCpuMs();
    work();
    const double took = threadCpuMs() - start;
    best = took < best ? took : best;
  }
  return best * 1e3;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = 200;
  const std::size_t width = argc > 2 ? std::strtoul(argv[1], nullptr, 10) : 480;
  const std::size_t height = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 360;
  const std::size_t pixels = width * height;
  std::mt19937 random(1);
  std::vector<std::uint8_t> canvas(pixels);
  for (std::uint8_t& index : canvas)
    index = std::uint8_t(random());
  std::uint32_t lut[256];
  for (std::uint32_t i = 0; i < 256; ++i)
    lut[i] = 0xFF000000u | i * 0x010101u;
  std::vector<std::uint8_t> rgba(pixels * 4), out(pixels * 4);

  const double plain = bestUs(runs, [&] {
    for (std::size_t i = 0; i < pixels; ++i)
      std::memcpy(&out[4 * i], &lut[canvas[i]], 4);
    asm volatile("" : : "r"(out.data()) : "memory");
  });
  const double expanded = bestUs(runs, [&] {
    tindrel::expandPalette(canvas.data(), pixels, lut, out.data());
    asm volatile("" : : "r"(out.data()) : "memory");
  });
  const double copied = bestUs(runs, [&] {
    std::memcpy(out.data(), rgba.data(), out.size());
    asm volatile("" : : "r"(out.data()) : "memory");
  });
  std::printf(
      "%zux%zu canvas, best of %d: lookup per pixel %.1f us, expandPalette %.1f us, "
      "RGBA copy %.1f us\n",
      width, height, runs, plain, expanded, copied);
}
