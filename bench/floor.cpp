// What a split of one animation cannot cost less than, in CPU time on one thread: decoding and
// composing every frame with the engine's reader as the split walks it, encoding each frame
// with the cheapest libdeflate level and row filter whose PNG is no larger than ImageMagick's
// PNG of that frame, and writing those files.
//
//   bench_floor [--runs N] [--choices FILE] [--out DIR] [--threads K] [--slack X] [--every-level]
//               MAGICK_DIR FILE
//   bench_floor --fixed MAGICK_DIR FILE
//   bench_floor --dump-rgba OUT FILE
//
// MAGICK_DIR holds ImageMagick's frames as 0.png, 1.png, ... (`convert FILE -coalesce
// MAGICK_DIR/%d.png`). The search tries levels 1..12 with every fixed filter on each frame, on K
// threads (default 4), and stops deepening once a level costs more than the cheapest choice
// that reached ImageMagick's size (--every-level: it tries all; --slack X: the size to reach is X
// times ImageMagick's, e.g. 1.02); a frame that no choice brings to that size takes the
// smallest. --choices keeps what the search found, for the next run of the same file. Then N
// runs (default 3) each time (a) the walk, (b) encoding with the chosen choice only, (c) writing
// the files into a fresh folder under --out (default /tmp), and the medians are printed, last
// as one line `floor NAME FRAMES A B C BYTES MAGICK_BYTES UNMET D D_BYTES` (ms) for
// bench/floor.sh, D being the encoding at the writer's own choice (what the split does); then
// the split's other work, each alone: saves the split's way, pixel hashes, changed-pixel counts
// and the source's SHA-256 (`... SAVES HASHES COUNTS SOURCE_HASH`).
// Before timing, every chosen PNG is checked: the engine's savePng writes the same bytes, and
// they decode to the frame. --fixed prints, instead, each of levels 1..9 with each filter taken
// for every frame: CPU, bytes against ImageMagick's, frames larger. --dump-rgba writes the composed
// frames one after another as raw RGBA (for ImageMagick to encode the frames of an APNG, which it
// reads as one picture).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "bench/CpuTime.h"
#include "bench/RunsOption.h"
#include "engine/compose/FrameNeighbour.h"
#include "engine/hash/FrameHashMemo.h"
#include "engine/hash/Sha256.h"
#include "engine/input/OpenAnimation.h"
#include "engine/io/AtomicFile.h"
#include "engine/png/PngWriter.h"
#include "tindrel/FrameImage.h"
#include "tindrel/PixelHash.h"

using namespace tindrel;

namespace {

using Picture = std::variant<IndexedImage, RgbaImage>;

constexpr PngRowFilter kFilters[] = {PngRowFilter::None,  PngRowFilter::Sub,
                                     PngRowFilter::Up,    PngRowFilter::Average,
                                     PngRowFilter::Paeth, PngRowFilter::Adaptive};
constexpr const char* kFilterNames[] = {"none", "sub", "up", "average", "paeth", "adaptive"};
constexpr int kFilterCount = int(std::size(kFilters));
constexpr int kDeepestLevel = 12;

struct Choice {
  int level = 0;
  int filter = 0;         // index into kFilters
  bool reached = false;   // no larger than ImageMagick's PNG
  std::size_t bytes = 0;  // of its PNG, when the search made it
};

PngOptions optionsOf(const Choice& choice) {
  PngOptions options;
  options.compressionLevel = choice.level;
  options.paletteFilter = kFilters[choice.filter];
  options.truecolourLevel = choice.level;
  options.truecolourFilter = kFilters[choice.filter];
  return options;
}

std::vector<std::uint8_t> encode(const Picture& picture, const Choice& choice) {
  return std::visit([&](const auto& image) { return encodePng(image, optionsOf(choice)); },
                    picture);
}

// The split's walk: the file opened as a split opens it, a cursor keeping no canvases (a
// forward walk paints each frame on the last), each frame asked for as indices first, as the
// writer does. No decoding ahead on a second thread: the floor is one thread's work.
class Walk {
 public:
  explicit Walk(const std::string& path) {
    if (const Result opened = openImageFile(path, file_, FrameCheck::byWalk()); !opened)
      std::fprintf(stderr, "%s: %s\n", path.c_str(), opened.reason().c_str());
    image_ = FrameImage(file_, 0);
    image_.decodeOnCallingThread();
  }
  std::size_t frameCount() const { return image_.frameCount(); }
  // Frame `i`, composed; the indices when the writer would get them, else the RGBA canvas.
  const IndexedImage* compose(std::size_t i, const RgbaImage** rgba) {
    image_.selectActiveFrame(i);
    const IndexedImage* indexed = image_.activeFrameIndexed();
    *rgba = indexed ? nullptr : &image_.activeFrame();
    return indexed;
  }
  const RgbaImage& rgba() { return image_.activeFrame(); }
  const FrameImage& image() const { return image_; }

 private:
  ImageFile file_;
  FrameImage image_;
};

std::vector<Picture> collectFrames(const std::string& path) {
  Walk walk(path);
  std::vector<Picture> frames;
  for (std::size_t i = 0; i < walk.frameCount(); ++i) {
    const RgbaImage* rgba = nullptr;
    if (const IndexedImage* indexed = walk.compose(i, &rgba))
      frames.emplace_back(*indexed);
    else
      frames.emplace_back(*rgba);
  }
  return frames;
}

double timeWalk(const std::string& path) {
  const double start = processCpuMs();
  Walk walk(path);
  for (std::size_t i = 0; i < walk.frameCount(); ++i) {
    const RgbaImage* rgba = nullptr;
    (void)walk.compose(i, &rgba);
  }
  return processCpuMs() - start;
}

std::size_t pictureBytes(const Picture& picture) {
  return std::visit([](const auto& image) { return std::size_t(image.width) * image.height; },
                    picture);
}

// The cheapest choice for one frame. Each trial is repeated on small frames so that the
// thread's clock sees more than a few microseconds.
// How the search goes: `slack` times ImageMagick's size is the size to reach; `everyLevel` tries
// all twelve levels (to check that stopping early loses nothing).
struct Search {
  double slack = 1.0;
  bool everyLevel = false;
};

Choice search(const Picture& picture, std::size_t magickBytes, const Search& how) {
  const int repeats =
      int(std::clamp<std::size_t>(200000 / std::max<std::size_t>(1, pictureBytes(picture)), 1, 50));
  Choice best;
  double bestMs = 1e300;
  Choice smallest;
  std::size_t smallestBytes = SIZE_MAX;
  for (int level = 1; level <= kDeepestLevel; ++level) {
    double cheapestHere = 1e300;
    for (int f = 0; f < kFilterCount; ++f) {
      const Choice choice{level, f, false};
      std::size_t bytes = 0;
      const double start = threadCpuMs();
      for (int r = 0; r < repeats; ++r)
        bytes = encode(picture, choice).size();
      const double ms = (threadCpuMs() - start) / repeats;
      cheapestHere = std::min(cheapestHere, ms);
      if (bytes < smallestBytes) {
        smallestBytes = bytes;
        smallest = {level, f, false, bytes};
      }
      if (double(bytes) <= how.slack * double(magickBytes) && ms < bestMs) {
        bestMs = ms;
        best = {level, f, true, bytes};
      }
    }
    // Deeper levels search longer: once every choice of a level costs clearly more than the
    // best that reached, none further down is cheaper.
    if (!how.everyLevel && best.reached && cheapestHere > 1.25 * bestMs)
      break;
  }
  return best.reached ? best : smallest;
}

std::vector<Choice> searchAll(const std::vector<Picture>& frames,
                              const std::vector<std::size_t>& magick,
                              unsigned threads,
                              const Search& how) {
  std::vector<Choice> choices(frames.size());
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < std::max(1u, threads); ++t)
    pool.emplace_back([&] {
      for (std::size_t i; (i = next++) < frames.size();)
        choices[i] = search(frames[i], magick[i], how);
    });
  for (std::thread& thread : pool)
    thread.join();
  return choices;
}

bool readChoices(const std::string& path, std::size_t count, std::vector<Choice>* choices) {
  std::ifstream in(path);
  std::size_t n = 0;
  if (!(in >> n) || n != count)
    return false;
  choices->resize(n);
  for (Choice& choice : *choices) {
    int reached = 0;
    if (!(in >> choice.level >> choice.filter >> reached >> choice.bytes) || choice.filter < 0 ||
        choice.filter >= kFilterCount)
      return false;
    choice.reached = reached != 0;
  }
  return true;
}

void writeChoices(const std::string& path, const std::vector<Choice>& choices) {
  std::ofstream out(path);
  out << choices.size() << '\n';
  for (const Choice& choice : choices)
    out << choice.level << ' ' << choice.filter << ' ' << int(choice.reached) << ' ' << choice.bytes
        << '\n';
}

std::vector<std::uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  std::vector<std::uint8_t> bytes(in ? std::size_t(in.tellg()) : 0);
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
  return bytes;
}

// The bytes counted are what the engine's writer saves, and they give back the frame.
bool checkPngs(const std::string& path,
               const std::vector<Picture>& frames,
               const std::vector<Choice>& choices,
               const std::vector<std::vector<std::uint8_t>>& pngs,
               const std::string& folder) {
  Walk walk(path);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const std::string file = folder + "/" + std::to_string(i) + ".png";
    const Result saved = std::visit(
        [&](const auto& image) { return savePng(image, file, optionsOf(choices[i])); }, frames[i]);
    const RgbaImage* rgba = nullptr;
    (void)walk.compose(i, &rgba);
    const FrameImage png = FrameImage::fromBytes(readFile(file));
    if (!saved || readFile(file) != pngs[i] || png.frameCount() != 1 ||
        png.activeFrame().pixels != walk.rgba().pixels) {
      std::fprintf(stderr, "frame %zu: the PNG counted is not what savePng writes or shows\n", i);
      return false;
    }
    std::filesystem::remove(file);
  }
  return true;
}

double timeEncode(const std::vector<Picture>& frames, const std::vector<Choice>& choices) {
  const double start = processCpuMs();
  for (std::size_t i = 0; i < frames.size(); ++i)
    (void)encode(frames[i], choices[i]);
  return processCpuMs() - start;
}

// The writer's own choice (PngOptions' defaults, as the split encodes): its CPU, and its bytes
// in `*bytes`.
double timeDefaultEncode(const std::vector<Picture>& frames, std::size_t* bytes) {
  *bytes = 0;
  const double start = processCpuMs();
  for (const Picture& picture : frames)
    *bytes += std::visit([](const auto& image) { return encodePng(image).size(); }, picture);
  return processCpuMs() - start;
}

// CPU of saving every file with `save(dir, name, png)` into a folder made for the run, opened as
// `dir`; the folder is removed after.
template <class Save>
double timeSavesInNewFolder(const std::vector<std::vector<std::uint8_t>>& pngs,
                            const std::string& parent,
                            const char* prefix,
                            Save save) {
  std::string folder = parent + "/" + prefix + "-XXXXXX";
  if (!::mkdtemp(folder.data())) {
    std::perror("mkdtemp");
    std::exit(1);
  }
  const double start = processCpuMs();
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (std::size_t i = 0; i < pngs.size(); ++i)
    save(dir, std::to_string(i) + ".png", pngs[i]);
  ::close(dir);
  const double ms = processCpuMs() - start;
  std::filesystem::remove_all(folder);
  return ms;
}

// open, write, close per file in a folder made for the run, as a plain program would.
double timeWrite(const std::vector<std::vector<std::uint8_t>>& pngs, const std::string& parent) {
  return timeSavesInNewFolder(
      pngs, parent, "floor",
      [](int dir, const std::string& name, const std::vector<std::uint8_t>& png) {
        const int fd = ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, png.data(), png.size()) != ssize_t(png.size())) {
          std::perror(name.c_str());
          std::exit(1);
        }
        ::close(fd);
      });
}

// What the split does beyond the floor, each timed alone on this thread.

// Saves as the split makes them (a file with no name linked in once whole, in an opened folder).
double timeSplitSaves(const std::vector<std::vector<std::uint8_t>>& pngs,
                      const std::string& parent) {
  return timeSavesInNewFolder(
      pngs, parent, "saves",
      [](int dir, const std::string& name, const std::vector<std::uint8_t>& png) {
        const Result saved = writeFileAtomicallyIn(dir, name, png.data(), png.size());
        if (!saved) {
          std::fprintf(stderr, "%s\n", saved.reason().c_str());
          std::exit(1);
        }
      });
}

// frames.json's pixel hashes, as the workers make them (in order here).
double timePixelHashes(const std::vector<Picture>& frames) {
  FrameHashMemo memo;
  std::uint64_t sink = 0;
  const double start = processCpuMs();
  for (const Picture& picture : frames) {
    const PixelHash hash = std::holds_alternative<IndexedImage>(picture)
                               ? memo.hash(std::get<IndexedImage>(picture))
                               : pixelHashOf(std::get<RgbaImage>(picture));
    sink += hash.known;
  }
  const double ms = processCpuMs() - start;
  return sink == frames.size() ? ms : -1;
}

// The walk with frames.json's changed-pixel counts beside it, as the split's walker counts them.
double timeWalkWithCounts(const std::string& path) {
  const double start = processCpuMs();
  Walk walk(path);
  FrameNeighbour neighbour;
  std::vector<std::optional<std::uint64_t>> counts;
  for (std::size_t i = 0; i < walk.frameCount(); ++i) {
    const RgbaImage* rgba = nullptr;
    (void)walk.compose(i, &rgba);
    neighbour.next(i, walk.image(), &counts);
  }
  return processCpuMs() - start;
}

// The record's SHA-256 of the source.
double timeSourceHash(const std::string& path) {
  const double start = processCpuMs();
  const std::vector<std::uint8_t> bytes = readFile(path);
  const std::string hex = Sha256::hexOf(bytes.data(), bytes.size());
  const double ms = processCpuMs() - start;
  return hex.empty() ? -1 : ms;
}

// One level and filter for every frame, each of levels 1..9 with each filter: the CPU, the bytes
// against ImageMagick's and how many frames come out larger than ImageMagick's, for a rule that
// needs no search.
void printFixedChoices(const std::vector<Picture>& frames,
                       const std::vector<std::size_t>& magick,
                       std::size_t magickTotal) {
  std::printf("  level filter    CPU ms  bytes / ImageMagick's  frames over\n");
  for (int level = 1; level <= 9; ++level) {
    for (int f = 0; f < kFilterCount; ++f) {
      std::size_t bytes = 0;
      std::size_t over = 0;
      const double start = processCpuMs();
      for (std::size_t i = 0; i < frames.size(); ++i) {
        const std::size_t size = encode(frames[i], {level, f, false, 0}).size();
        bytes += size;
        over += size > magick[i];
      }
      const double ms = processCpuMs() - start;
      std::printf("  %5d %-8s %8.1f  %21.3f  %11zu\n", level, kFilterNames[f], ms,
                  double(bytes) / double(magickTotal), over);
    }
  }
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int dumpRgba(const std::string& out, const std::string& path) {
  Walk walk(path);
  std::ofstream file(out, std::ios::binary);
  for (std::size_t i = 0; i < walk.frameCount(); ++i) {
    const RgbaImage* rgba = nullptr;
    (void)walk.compose(i, &rgba);
    const RgbaImage& frame = walk.rgba();
    file.write(reinterpret_cast<const char*>(frame.pixels.data()),
               std::streamsize(frame.pixels.size()));
  }
  return file && walk.frameCount() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 3;
  unsigned threads = 4;
  std::string choicesPath;
  std::string outParent = "/tmp";
  std::string dumpTo;
  Search how;
  bool fixedTable = false;
  std::vector<std::string> rest;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--runs" && hasValue)
      runs = std::max(1, std::atoi(argv[++i]));
    else if (arg == "--threads" && hasValue)
      threads = unsigned(std::max(1, std::atoi(argv[++i])));
    else if (arg == "--choices" && hasValue)
      choicesPath = argv[++i];
    else if (arg == "--out" && hasValue)
      outParent = argv[++i];
    else if (arg == "--slack" && hasValue)
      how.slack = std::atof(argv[++i]);
    else if (arg == "--fixed")
      fixedTable = true;
    else if (arg == "--every-level")
      how.everyLevel = true;
    else if (arg == "--dump-rgba" && hasValue)
      dumpTo = argv[++i];
    else
      rest.push_back(arg);
  }
  if (!dumpTo.empty() && rest.size() == 1)
    return dumpRgba(dumpTo, rest[0]);
  if (rest.size() != 2) {
    std::fprintf(stderr,
                 "usage: %s [--runs N] [--choices FILE] [--out DIR] [--threads K] [--slack X] "
                 "[--every-level] MAGICK_DIR FILE\n       %s --fixed MAGICK_DIR FILE\n       %s "
                 "--dump-rgba OUT FILE\n",
                 argv[0], argv[0], argv[0]);
    return 2;
  }
  const std::string magickDir = rest[0];
  const std::string path = rest[1];
  const std::vector<Picture> frames = collectFrames(path);
  if (frames.empty())
    return 1;
  std::vector<std::size_t> magick;
  std::size_t magickTotal = 0;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    std::error_code error;
    const auto size =
        std::filesystem::file_size(magickDir + "/" + std::to_string(i) + ".png", error);
    if (error) {
      std::fprintf(stderr, "%s: no ImageMagick frame %zu (%zu frames)\n", magickDir.c_str(), i,
                   frames.size());
      return 1;
    }
    magick.push_back(std::size_t(size));
    magickTotal += std::size_t(size);
  }

  if (fixedTable) {
    printFixedChoices(frames, magick, magickTotal);
    return 0;
  }

  // Kept choices are for the frames and writer they were found with: another build may compose
  // or encode differently (the sizes differ), and then the search runs again.
  std::vector<Choice> choices;
  std::vector<std::vector<std::uint8_t>> pngs;
  for (bool searched = false;; searched = true) {
    if (searched || choicesPath.empty() || !readChoices(choicesPath, frames.size(), &choices)) {
      const double start = processCpuMs();
      choices = searchAll(frames, magick, threads, how);
      std::fprintf(stderr, "searched %zu frames in %.1f s of CPU\n", frames.size(),
                   (processCpuMs() - start) / 1e3);
      if (!choicesPath.empty())
        writeChoices(choicesPath, choices);
      searched = true;
    }
    pngs.clear();
    bool same = true;
    for (std::size_t i = 0; i < frames.size(); ++i) {
      pngs.push_back(encode(frames[i], choices[i]));
      same = same && pngs.back().size() == choices[i].bytes;
    }
    if (same)
      break;
    if (searched) {
      std::fprintf(stderr, "the writer gave other sizes than in the search\n");
      return 1;
    }
    std::fprintf(stderr, "the kept choices are for other frames or another writer\n");
  }
  std::size_t total = 0;
  std::size_t unmet = 0;
  std::map<int, std::size_t> levels;
  std::map<int, std::size_t> filters;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    total += pngs[i].size();
    unmet += !choices[i].reached;
    ++levels[choices[i].level];
    ++filters[choices[i].filter];
  }
  if (!checkPngs(path, frames, choices, pngs, outParent))
    return 1;

  std::vector<double> a;
  std::vector<double> b;
  std::vector<double> c;
  std::vector<double> d;
  std::vector<double> saves;
  std::vector<double> hashes;
  std::vector<double> counts;
  std::vector<double> source;
  std::size_t defaultBytes = 0;
  for (int r = 0; r < runs; ++r) {
    a.push_back(timeWalk(path));
    b.push_back(timeEncode(frames, choices));
    c.push_back(timeWrite(pngs, outParent));
    d.push_back(timeDefaultEncode(frames, &defaultBytes));
    saves.push_back(timeSplitSaves(pngs, outParent));
    hashes.push_back(timePixelHashes(frames));
    counts.push_back(timeWalkWithCounts(path) - a.back());
    source.push_back(timeSourceHash(path));
  }
  const std::string name = fileNameOf(path);
  std::printf("%s: %zu frames, %zu PNG bytes (%.3f of ImageMagick's %zu)", name.c_str(),
              frames.size(), total, double(total) / double(magickTotal), magickTotal);
  std::printf(
      unmet ? ", %zu frames over ImageMagick's size at every choice (smallest taken)\n" : "\n",
      unmet);
  std::printf("  levels:");
  for (const auto& [level, count] : levels)
    std::printf(" %d×%zu", level, count);
  std::printf("; filters:");
  for (const auto& [filter, count] : filters)
    std::printf(" %s×%zu", kFilterNames[filter], count);
  const double ma = median(a);
  const double mb = median(b);
  const double mc = median(c);
  std::printf(
      "\n  CPU ms (median of %d): decode+compose %.1f, encode %.1f, write %.1f, floor %.1f\n", runs,
      ma, mb, mc, ma + mb + mc);
  const double md = median(d);
  std::printf("  the writer's own choice: encode %.1f ms, %zu bytes (%.3f of ImageMagick's)\n", md,
              defaultBytes, double(defaultBytes) / double(magickTotal));
  const double ms = median(saves);
  const double mh = median(hashes);
  const double mn = median(counts);
  const double mx = median(source);
  std::printf(
      "  the split's other work, alone on one thread: saves %.1f ms (a plain write %.1f), "
      "pixel hashes %.1f, changed-pixel counts %.1f, source SHA-256 %.1f\n",
      ms, mc, mh, mn, mx);
  std::printf("floor %s %zu %.1f %.1f %.1f %zu %zu %zu %.1f %zu %.1f %.1f %.1f %.1f\n",
              name.c_str(), frames.size(), ma, mb, mc, total, magickTotal, unmet, md, defaultBytes,
              ms, mh, mn, mx);
  return 0;
}
