// The LZW decoders side by side: giflib (the fallback) and decodeLzw (the fast path).
//
//   bench_lzw_decode [--runs N] GIF...
//
// Decodes every frame's sound pixels with both, N times (default 5), and prints the best total
// CPU time of each (one thread, no composition), the share of pixels that are sound, and whether
// every index agreed (frames of a cut file are left out: plain giflib reads garbage past the cut).
#include <gif_lib.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/CpuTime.h"
#include "bench/RunsOption.h"
#include "engine/gif/GifFile.h"
#include "engine/gif/GiflibReader.h"
#include "engine/gif/LzwDecoder.h"
#include "engine/gif/LzwExtent.h"
#include "engine/io/FileBytes.h"

namespace {

using tindrel::GifFile;

// The whole file in memory: both decoders read the same held bytes.
using Bytes = std::vector<std::uint8_t>;

// Every frame in file order through one giflib decoder, as a plain reader would.
std::vector<std::vector<std::uint8_t>> decodeWithGiflib(const GifFile& file, const Bytes& bytes) {
  std::vector<std::vector<std::uint8_t>> frames;
  tindrel::GiflibReader reader(bytes.data(), bytes.size());
  int error = 0;
  tindrel::GiflibHandle gif(reader.open(&error));
  if (!gif)
    return frames;
  for (std::size_t i = 0; i < file.frameCount(); ++i) {
    const tindrel::GifFrameRecord frame = file.frame(i);
    reader.seek(frame.descriptorOffset);
    GifRecordType type;
    frames.emplace_back();
    if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR || type != IMAGE_DESC_RECORD_TYPE ||
        DGifGetImageDesc(gif.get()) == GIF_ERROR)
      continue;
    std::vector<std::uint8_t>& out = frames.back();
    out.resize(frame.pixelCount());
    for (std::uint32_t y = 0; y < frame.height; ++y) {
      if (DGifGetLine(gif.get(), out.data() + std::size_t(y) * frame.width, frame.width) ==
          GIF_ERROR)
        break;
    }
  }
  return frames;
}

// The sound pixels of each frame, counted once, outside the timing.
std::vector<std::uint64_t> countSound(const GifFile& file, const Bytes& bytes) {
  std::vector<std::uint64_t> sound;
  for (std::size_t i = 0; i < file.frameCount(); ++i) {
    const tindrel::GifFrameRecord frame = file.frame(i);
    sound.push_back(tindrel::countLzwPixels(bytes.data(), frame.dataEnd, frame.dataOffset,
                                            frame.minCodeSize, frame.pixelCount()));
  }
  return sound;
}

// One output buffer for all frames, as a decoding thread keeps it; `kept` gets each frame's
// indices (outside the timing).
void decodeFast(const GifFile& file,
                const Bytes& bytes,
                const std::vector<std::uint64_t>& sound,
                std::vector<std::vector<std::uint8_t>>* kept = nullptr) {
  tindrel::LzwIndices indices;
  std::vector<std::uint8_t> scratch;
  for (std::size_t i = 0; i < file.frameCount(); ++i) {
    const tindrel::GifFrameRecord frame = file.frame(i);
    tindrel::decodeLzw(bytes.data(), frame.dataEnd, frame.dataOffset, frame.minCodeSize, sound[i],
                       scratch, indices);
    if (kept)
      kept->emplace_back(indices.data(), indices.data() + indices.size());
  }
}

// This thread's CPU time: steadier than wall time on a shared machine.
template <class Decode>
double bestMs(int runs, Decode decode) {
  double best = 1e300;
  for (int r = 0; r < runs; ++r) {
    const double start = threadCpuMs();
    decode();
    best = std::min(best, threadCpuMs() - start);
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  const std::vector<std::string> gifs = filesAndRuns(argc, argv, &runs);
  if (gifs.empty())
    return 2;
  std::printf("%-28s %7s %11s %11s %7s %7s %s\n", "GIF", "frames", "giflib ms", "fast ms", "ratio",
              "sound", "indices");
  for (const std::string& path : gifs) {
    std::shared_ptr<const GifFile> file;
    Bytes bytes;
    if (!GifFile::open(path, file) || !tindrel::readWholeFile(path, bytes)) {
      std::printf("%s: cannot open\n", path.c_str());
      continue;
    }
    const std::vector<std::uint64_t> soundPixels = countSound(*file, bytes);
    const auto reference = decodeWithGiflib(*file, bytes);
    std::vector<std::vector<std::uint8_t>> fast;
    decodeFast(*file, bytes, soundPixels, &fast);
    bool same = reference.size() == fast.size();
    std::uint64_t sound = 0;
    std::uint64_t total = 0;
    for (std::size_t i = 0; same && i < fast.size(); ++i) {
      sound += fast[i].size();
      total += file->frame(i).pixelCount();
      same = file->frame(i).dataCut ||
             std::equal(fast[i].begin(), fast[i].end(), reference[i].begin());
    }
    const double giflibMs = bestMs(runs, [&] { (void)decodeWithGiflib(*file, bytes); });
    const double fastMs = bestMs(runs, [&] { decodeFast(*file, bytes, soundPixels); });
    const std::string name = path.substr(path.find_last_of('/') + 1);
    std::printf("%-28s %7zu %11.1f %11.1f %6.2fx %6.1f%% %s\n", name.c_str(), file->frameCount(),
                giflibMs, fastMs, giflibMs / fastMs,
                total ? 100.0 * double(sound) / double(total) : 0.0, same ? "same" : "DIFFER");
  }
  return 0;
}
