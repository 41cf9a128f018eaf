// Measures the PNG writer's choices on GIF-like frames: compression level, row filter, the
// indexed path against colour counting, and the cost of syncing each saved file.
//
//   bench_png_encode [--levels -1,1,6,...] [--save-dir DIR] [GIF | --rgba WIDTH HEIGHT FILE]
//
// Without an input it renders 60 video-like frames (480 x 360, smooth colours dithered to a
// 252-colour palette). --rgba reads raw frames one after another, e.g. from
// `convert x.gif -coalesce rgba:x.rgba`. Encoding times are the thread's CPU time, best of three
// runs over all frames; saving times are wall time.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/CpuTime.h"
#include "engine/io/AtomicFile.h"
#include "engine/png/PngPalette.h"
#include "engine/png/PngWriter.h"
#include "tests/support/ExpandToRgba.h"
#include "tindrel/FrameImage.h"

using namespace tindrel;

namespace {

// Loads or renders a set of frames, then times encoding them under different levels and filters,
// and saving the PNGs. Frames come from a GIF, a raw file or, with neither, the renderer, and
// whether the indexed list is empty then decides the path. A filled list goes to the palette
// tables and the save test; an empty one sends the whole set to the truecolour tables. A filled
// list matches rgba one to one, so both encoding paths are timed on the same pictures. The
// synthetic run fills a second, truecolour set too and gets both kinds of table.
struct Frames {
  std::string name;
  std::vector<RgbaImage> rgba;
  std::vector<IndexedImage> indexed;  // same frames as indices; empty when a frame has > 256
  // Only picks the wording of the heading in benchPalette; the rendered frames set it too, as
  // their indices come straight from the dithering.
  bool indexedFromDecoder = false;
};

// Smooth moving colour fields with a few gliding discs: what a video frame looks like before
// a GIF encoder dithers it.
RgbaImage renderVideoFrame(std::uint32_t width, std::uint32_t height, int t) {
  RgbaImage image;
  image.width = width;
  image.height = height;
  image.pixels.resize(std::size_t(width) * height * 4);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      double r = 128 + 100 * std::sin((x + 3.0 * t) / 60.0) * std::cos(y / 45.0);
      double g = 128 + 90 * std::sin((y - 2.0 * t) / 50.0 + x / 150.0);
      double b = 128 + 110 * std::cos((x + y + 4.0 * t) / 90.0);
      // The disc centres are fixed for a 480 x 360 frame: x stays within 60..420 and y within
      // 60..300, so with a radius of 50 no disc leaves the picture. Another size would not move
      // them.
      for (int d = 0; d < 3; ++d) {
        const double cx = 240 + 180 * std::sin(t / 15.0 + d * 2.1);
        const double cy = 180 + 120 * std::cos(t / 11.0 + d * 1.3);
        const double dist = std::hypot(x - cx, y - cy);
        if (dist < 50) {
          // Falls from 1 at the centre to about 0.17 at distance 50, so a disc keeps a visible
          // edge against the field, of which a fifth shines through.
          const double shade = 1.0 - dist / 60.0;
          r = r * 0.2 + 255 * shade * (d == 0);
          g = g * 0.2 + 255 * shade * (d == 1);
          b = b * 0.2 + 255 * shade * (d == 2);
        }
      }
      std::uint8_t* p = image.row(y) + x * 4;
      // The fields alone stay inside 0..255, but a disc can add up to 255 to what is left of them.
      // Converting an out-of-range double to a byte is undefined, hence the clamp first.
      p[0] = std::uint8_t(std::clamp(r, 0.0, 255.0));
      p[1] = std::uint8_t(std::clamp(g, 0.0, 255.0));
      p[2] = std::uint8_t(std::clamp(b, 0.0, 255.0));
      p[3] = 255;
    }
  }
  return image;
}

// Floyd-Steinberg onto a 6 x 7 x 6 colour cube, as a GIF encoder would.
IndexedImage ditherToCube(const RgbaImage& image) {
  // 6 x 7 x 6 makes 252 colours, which fits a one-byte index. The palette loops below run blue
  // fastest, and the index formula at the end of the pixel loop must keep that same order.
  constexpr int kLevels[3] = {6, 7, 6};
  IndexedImage out;
  out.width = image.width;
  out.height = image.height;
  for (int r = 0; r < kLevels[0]; ++r)
    for (int g = 0; g < kLevels[1]; ++g)
      for (int b = 0; b < kLevels[2]; ++b)
        out.palette.push_back({std::uint8_t(r * 255 / (kLevels[0] - 1)),
                               std::uint8_t(g * 255 / (kLevels[1] - 1)),
                               std::uint8_t(b * 255 / (kLevels[2] - 1)), 255});
  // Two rows of carried error, one pixel of margin on either side.
  const std::size_t span = std::size_t(image.width) + 2;
  std::vector<float> error(span * 2 * 3, 0.0f);
  // The lowest bit of the row number picks one of the two rows, so y and y + 1 never share one.
  // The + 1 on x makes -1 and width valid positions, which lets the spreading below go without
  // edge checks.
  auto err = [&](std::uint32_t row, int x, int c) -> float& {
    return error[((row & 1) * span + std::size_t(x + 1)) * 3 + std::size_t(c)];
  };
  out.indices.resize(std::size_t(image.width) * image.height);
  for (std::uint32_t y = 0; y < image.height; ++y) {
    // The row for y + 1 still holds the errors that row y - 1 used, so it must be emptied before
    // this row adds to it. Row 0 itself starts from the zeros the buffer was made with.
    std::fill_n(&err(y + 1, -1, 0), span * 3, 0.0f);
    for (int x = 0; x < int(image.width); ++x) {
      int level[3];
      for (int c = 0; c < 3; ++c) {
        const float source = image.row(y)[x * 4 + c];
        // Clamping keeps the level inside the cube; carried error that would push the value past
        // black or full brightness is dropped.
        const float want = std::clamp(source + err(y, x, c), 0.0f, 255.0f);
        // Nearest step of the channel. Green wanting 100 gives 100 * 6 / 255 = 2.35, so level 2,
        // whose palette value is 85.
        level[c] = int(std::lround(want * (kLevels[c] - 1) / 255.0f));
        // Uses the same integer division as the palette, so the error is measured against the
        // colour really stored. In the green example it is 15, shared out as 6.5625 to the right
        // and 2.8125, 4.6875 and 0.9375 below, which add up to 15 again.
        const float e = want - float(level[c] * 255 / (kLevels[c] - 1));
        err(y, x + 1, c) += e * 7 / 16;
        err(y + 1, x - 1, c) += e * 3 / 16;
        err(y + 1, x, c) += e * 5 / 16;
        err(y + 1, x + 1, c) += e * 1 / 16;
      }
      // Levels 2, 3, 4 give (2 * 7 + 3) * 6 + 4 = 106, the place where the palette loops put that
      // colour.
      out.indices[std::size_t(y) * image.width + std::size_t(x)] =
          std::uint8_t((level[0] * kLevels[1] + level[1]) * kLevels[2] + level[2]);
    }
  }
  return out;
}

// All or nothing: one frame that cannot be indexed empties the list, which main reads as a
// truecolour set. Indices are appended, so the list should be empty on entry.
void addIndexed(Frames& frames) {
  for (const RgbaImage& image : frames.rgba) {
    auto indexed = indexColours(image);
    if (!indexed) {
      frames.indexed.clear();
      return;
    }
    frames.indexed.push_back(std::move(*indexed));
  }
}

Frames syntheticVideo(Frames* truecolour) {
  Frames frames{"synthetic dithered video 480x360", {}, {}, false};
  truecolour->name = "synthetic video before dithering (truecolour)";
  for (int t = 0; t < 60; ++t) {
    RgbaImage smooth = renderVideoFrame(480, 360, t);
    IndexedImage dithered = ditherToCube(smooth);
    // The RGBA copy is made from the dithered picture, not the smooth one, so the counting path
    // gets the same pixels as the indexed path.
    frames.rgba.push_back(test::expandToRgba(dithered));
    frames.indexed.push_back(std::move(dithered));
    truecolour->rgba.push_back(std::move(smooth));
  }
  frames.indexedFromDecoder = true;
  return frames;
}

// Cuts the file into pieces of width * height * 4 bytes, 691200 for 480 x 360. A shorter piece at
// the end is dropped, and a file that does not open or holds less than one frame gives false.
bool readRawFrames(const std::string& path,
                   std::uint32_t width,
                   std::uint32_t height,
                   Frames* frames) {
  std::ifstream in(path, std::ios::binary);
  const std::size_t frameBytes = std::size_t(width) * height * 4;
  while (in) {
    RgbaImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(frameBytes);
    if (!in.read(reinterpret_cast<char*>(image.pixels.data()), std::streamsize(frameBytes)))
      break;
    frames->rgba.push_back(std::move(image));
  }
  frames->name = path;
  addIndexed(*frames);
  return !frames->rgba.empty();
}

bool readGif(const std::string& path, Frames* frames) {
  FrameImage gif = FrameImage::open(path);
  if (!gif.loadResult().ok()) {
    std::fprintf(stderr, "%s: %s\n", path.c_str(), gif.loadResult().reason().c_str());
    return false;
  }
  frames->name = path;
  bool allIndexed = true;
  for (std::size_t i = 0; i < gif.frameCount(); ++i) {
    gif.selectActiveFrame(i);
    frames->rgba.push_back(gif.activeFrame());
    if (const IndexedImage* indexed = gif.activeFrameIndexed()) {
      frames->indexed.push_back(*indexed);
    } else {
      allIndexed = false;
    }
  }
  frames->indexedFromDecoder = allIndexed;
  // A single frame without indices makes the list shorter than rgba and shifts what follows, so
  // the partial list is thrown away and all frames are counted anew.
  if (!allIndexed) {
    frames->indexed.clear();
    addIndexed(*frames);
  }
  return !frames->rgba.empty();
}

using Clock = std::chrono::steady_clock;

// The time is an average per frame, but bytes is the total over all frames; printRow shows them
// side by side that way.
struct Measure {
  double msPerFrame = 0;
  std::size_t bytes = 0;
};

// Callers name Image explicitly because a lambda does not let the compiler deduce it through
// std::function. The time is that of the fastest run, including allocating and freeing each
// result. The list must not be empty, as the time is divided by its size; main checks that before
// each table.
template <typename Image>
Measure measure(const std::vector<Image>& images,
                const std::function<std::vector<std::uint8_t>(const Image&)>& encode) {
  Measure best{1e30, 0};
  for (int run = 0; run < 3; ++run) {
    std::size_t bytes = 0;
    const double start = threadCpuMs();
    for (const Image& image : images)
      bytes += encode(image).size();
    const double ms = threadCpuMs() - start;
    best.msPerFrame = std::min(best.msPerFrame, ms / double(images.size()));
    best.bytes = bytes;
  }
  return best;
}

// The final return serves values outside the named ones; a new filter needs its own case, or its
// rows are labelled with a question mark.
const char* filterName(PngRowFilter filter) {
  switch (filter) {
    case PngRowFilter::None:
      return "none";
    case PngRowFilter::Sub:
      return "sub";
    case PngRowFilter::Up:
      return "up";
    case PngRowFilter::Average:
      return "average";
    case PngRowFilter::Paeth:
      return "paeth";
    case PngRowFilter::Adaptive:
      return "adaptive";
    case PngRowFilter::Sampled:
      return "sampled";
    case PngRowFilter::Tried:
      return "tried";
  }
  return "?";
}

void printRow(const char* what, int level, PngRowFilter filter, const Measure& m) {
  const std::string levelName = level == kLevelByContent ? "by content" : std::to_string(level);
  std::printf("  %-22s level %-10s  %-8s %8.2f ms/frame %10.1f KB\n", what, levelName.c_str(),
              filterName(filter), m.msPerFrame, double(m.bytes) / 1024);
}

// Tried is left out of these sweeps, so it shows up in a table only where it is the default
// filter.
constexpr PngRowFilter kFilters[] = {
    PngRowFilter::None,  PngRowFilter::Sub,      PngRowFilter::Up,     PngRowFilter::Average,
    PngRowFilter::Paeth, PngRowFilter::Adaptive, PngRowFilter::Sampled};

// Changes one thing at a time: first the level under the default filter, then the filter at level
// 1 and at the default level, then the kind of input. Both lists of frames must be filled, since
// the heading reads the size of the first RGBA frame.
void benchPalette(const Frames& frames, const std::vector<int>& levels) {
  std::printf("%s: %zu frames %ux%u, indices %s\n", frames.name.c_str(), frames.rgba.size(),
              frames.rgba[0].width, frames.rgba[0].height,
              frames.indexedFromDecoder ? "from the source" : "from colour counting");
  const PngOptions defaults;
  std::printf(" levels, palette rows filter %s:\n", filterName(defaults.paletteFilter));
  for (int level : levels) {
    PngOptions options = defaults;
    options.compressionLevel = level;
    printRow("indexed", level, options.paletteFilter,
             measure<IndexedImage>(frames.indexed,
                                   [&](const IndexedImage& i) { return encodePng(i, options); }));
  }
  std::printf(" filters on palette rows:\n");
  for (int level : {1, defaults.compressionLevel}) {
    for (PngRowFilter filter : kFilters) {
      PngOptions options = defaults;
      options.compressionLevel = level;
      options.paletteFilter = filter;
      printRow("indexed", level, filter,
               measure<IndexedImage>(frames.indexed,
                                     [&](const IndexedImage& i) { return encodePng(i, options); }));
    }
  }
  std::printf(" paths at the defaults:\n");
  printRow(
      "IndexedImage", defaults.compressionLevel, defaults.paletteFilter,
      measure<IndexedImage>(frames.indexed, [](const IndexedImage& i) { return encodePng(i); }));
  printRow("RgbaImage (counting)", defaults.compressionLevel, defaults.paletteFilter,
           measure<RgbaImage>(frames.rgba, [](const RgbaImage& i) { return encodePng(i); }));
  // Wraps the counting as an encoder so that measure can time it. The one-byte or empty result
  // uses the outcome of the call; the byte total it adds up to is not printed.
  const Measure counting = measure<RgbaImage>(frames.rgba, [](const RgbaImage& i) {
    return std::vector<std::uint8_t>(indexColours(i) ? 1 : 0);
  });
  std::printf("  colour counting alone %8.2f ms/frame\n", counting.msPerFrame);
}

// Sets the truecolour options and leaves the palette ones at their defaults. Each level meets each
// filter: 4 levels and 7 filters make 28 rows, and with 60 frames and three runs 5040 encodings,
// so long level lists get slow.
void benchTruecolour(const Frames& frames, const std::vector<int>& levels) {
  std::printf("%s: %zu frames %ux%u\n", frames.name.c_str(), frames.rgba.size(),
              frames.rgba[0].width, frames.rgba[0].height);
  for (int level : levels) {
    for (PngRowFilter filter : kFilters) {
      PngOptions options;
      options.truecolourLevel = level;
      options.truecolourFilter = filter;
      printRow("RgbaImage", level, filter, measure<RgbaImage>(frames.rgba, [&](const RgbaImage& i) {
                 return encodePng(i, options);
               }));
    }
  }
}

// What syncing each file costs on the disk under `folder`: a split writes thousands of them.
void benchSave(const Frames& frames, const std::filesystem::path& folder) {
  // Encoded before the clock starts, so that only the writing is timed.
  std::vector<std::vector<std::uint8_t>> pngs;
  for (const IndexedImage& image : frames.indexed)
    pngs.push_back(encodePng(image));
  std::printf("saving %zu frames into %s:\n", pngs.size(), folder.c_str());
  for (FileSync sync : {FileSync::None, FileSync::BeforeRename}) {
    // The first pass creates the files and the second writes over the same names. Removing them
    // after both passes lets the next sync mode start with new files again.
    for (const char* pass : {"new files", "replacing"}) {
      // Wall time, because waiting for the disk during a sync uses hardly any CPU time.
      const auto start = Clock::now();
      for (std::size_t i = 0; i < pngs.size(); ++i) {
        const Result result = writeFileAtomically((folder / (std::to_string(i) + ".png")).string(),
                                                  pngs[i].data(), pngs[i].size(), sync);
        if (!result) {
          std::fprintf(stderr, "%s\n", result.reason().c_str());
          // Files already written stay behind here; main removes the whole folder afterwards.
          return;
        }
      }
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      std::printf("  %-14s %-10s %8.3f ms/file\n",
                  sync == FileSync::None ? "no sync" : "fsync+rename", pass,
                  ms / double(pngs.size()));
    }
    for (std::size_t i = 0; i < pngs.size(); ++i)
      std::filesystem::remove(folder / (std::to_string(i) + ".png"));
  }
}

}  // namespace

// Returns 2 for a wrong option and 1 when an input cannot be read or the save folder cannot be
// made. A failed save is only reported.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::filesystem::path saveParent = std::filesystem::temp_directory_path();
  Frames frames;
  Frames truecolour;
  // -1 (kLevelByContent): the writer's own choice per frame.
  std::vector<int> levels = {kLevelByContent, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12};
  std::vector<int> truecolourLevels = {1, 3, 6, 7};  // 0..12 would take minutes on such frames
  for (std::size_t i = 0; i < args.size(); ++i) {
    // An option that lacks its value fails this test and falls through to the branch for a leading
    // dash, which prints the usage.
    if (args[i] == "--levels" && i + 1 < args.size()) {
      levels.clear();
      std::string list = args[++i];
      // For -1,1,6 the numbers start at 0, 3 and 5; after the last one the position is 7, past the
      // length of 6, and the loop ends.
      for (std::size_t at = 0; at < list.size();) {
        std::size_t used = 0;
        levels.push_back(std::stoi(list.substr(at), &used));
        at += used + 1;  // past the comma
      }
      // The truecolour tables take the same list without the choice by content: -1,1,6 leaves 1
      // and 6.
      truecolourLevels.clear();
      for (int level : levels) {
        if (level != kLevelByContent)
          truecolourLevels.push_back(level);
      }
    } else if (args[i] == "--save-dir" && i + 1 < args.size()) {
      saveParent = args[++i];
    } else if (args[i] == "--rgba" && i + 3 < args.size()) {
      if (!readRawFrames(args[i + 3], std::uint32_t(std::stoul(args[i + 1])),
                         std::uint32_t(std::stoul(args[i + 2])), &frames)) {
        std::fprintf(stderr, "cannot read frames from %s\n", args[i + 3].c_str());
        return 1;
      }
      i += 3;
    } else if (args[i] == "--help" || args[i][0] == '-') {
      std::fprintf(
          stderr,
          "usage: %s [--levels -1,1,6,...] [--save-dir DIR] [GIF | --rgba WIDTH HEIGHT FILE]\n",
          argv[0]);
      return 2;
    } else if (!readGif(args[i], &frames)) {
      return 1;
    }
  }
  if (frames.rgba.empty())
    frames = syntheticVideo(&truecolour);

  if (frames.indexed.empty()) {
    // The list of indices was already empty and stays so, which also skips the save test below.
    truecolour = std::move(frames);
  } else {
    benchPalette(frames, levels);
  }
  if (!truecolour.rgba.empty())
    benchTruecolour(truecolour, truecolourLevels);

  if (!frames.indexed.empty()) {
    // mkdtemp writes the chosen name over the X characters in place, so it needs a string it can
    // change. The folder lies under the --save-dir parent, so that the disk there is the one
    // measured.
    std::string folder = (saveParent / "tindrel-bench-XXXXXX").string();
    if (!::mkdtemp(folder.data())) {
      std::perror("mkdtemp");
      return 1;
    }
    benchSave(frames, folder);
    std::filesystem::remove_all(folder);
  }
  return 0;
}
