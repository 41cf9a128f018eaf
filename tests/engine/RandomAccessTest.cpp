// Frames reached in any order, with any cache budget, equal a plain model of the composition
// rules applied to the known pixels of generated animations (all disposal methods, sub-
// rectangles, transparency, interlace, local tables, frames outside the canvas).
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "engine/compose/FrameCursor.h"
#include "engine/gif/GifFile.h"
#include "support/GifBuilder.h"
#include "tindrel/RgbaColour.h"

namespace tindrel {
namespace {

using test::BuiltFrame;
using test::GifBuilder;
using test::Rgb;

// The rules written as plainly as possible, on the frames' known indices.
std::vector<RgbaImage> modelFrames(std::uint32_t screenWidth,
                                   std::uint32_t screenHeight,
                                   const std::vector<Rgb>& global,
                                   const std::vector<BuiltFrame>& frames) {
  std::uint32_t width = screenWidth, height = screenHeight;
  if (frames[0].width > 0 && frames[0].height > 0) {
    width = std::max<std::uint32_t>(width, frames[0].left + frames[0].width);
    height = std::max<std::uint32_t>(height, frames[0].top + frames[0].height);
  }
  std::vector<RgbaColour> canvas(std::size_t(width) * height, RgbaColour{0, 0, 0, 0});
  std::vector<RgbaImage> out;
  for (const BuiltFrame& f : frames) {
    const std::vector<Rgb>& palette = f.localPalette.empty() ? global : f.localPalette;
    const std::vector<RgbaColour> before = canvas;
    for (std::uint32_t y = 0; y < f.height; ++y) {
      for (std::uint32_t x = 0; x < f.width; ++x) {
        const std::uint32_t cx = f.left + x, cy = f.top + y;
        const int index = f.indices[std::size_t(y) * f.width + x];
        if (cx >= width || cy >= height || index == f.transparentIndex)
          continue;
        // Tables are padded to a power of two with black, and beyond them is black too.
        const Rgb c = std::size_t(index) < palette.size() ? palette[index] : Rgb{0, 0, 0};
        canvas[std::size_t(cy) * width + cx] = {c[0], c[1], c[2], 255};
      }
    }
    RgbaImage shown{width, height, {}};
    for (const RgbaColour& p : canvas)
      shown.pixels.insert(shown.pixels.end(), p.begin(), p.end());
    out.push_back(std::move(shown));
    if (f.disposal == 3)
      canvas = before;
    if (f.disposal == 2) {
      for (std::uint32_t y = f.top; y < std::min<std::uint32_t>(height, f.top + f.height); ++y) {
        for (std::uint32_t x = f.left; x < std::min<std::uint32_t>(width, f.left + f.width); ++x) {
          canvas[std::size_t(y) * width + x] = {0, 0, 0, 0};
        }
      }
    }
  }
  return out;
}

enum class Colours {
  Global,        // one small global table: composed as palette indices
  FullTable,     // 256 colours, every frame opaque over the whole canvas first
  LocalTables,   // many 256-entry local tables: composed as RGBA
  PaddedGlobal,  // 256 entries repeating five colours, small local tables: still indices
  FewRepeats,    // 256 entries, eight of them repeats, local tables with three new colours
};

struct Animation {
  std::vector<std::uint8_t> gif;
  std::vector<RgbaImage> frames;
};

Animation generate(unsigned seed, Colours colours, std::size_t count) {
  std::mt19937 rng(seed);
  auto pick = [&](int n) { return int(rng() % unsigned(n)); };
  const std::uint16_t width = 23, height = 17;
  std::vector<Rgb> global;
  const int globalSize = colours == Colours::FullTable || colours == Colours::PaddedGlobal ||
                                 colours == Colours::FewRepeats
                             ? 256
                             : 6;
  for (int i = 0; i < globalSize; ++i) {
    global.push_back({std::uint8_t(pick(256)), std::uint8_t(i), std::uint8_t(pick(256))});
  }
  if (colours == Colours::PaddedGlobal) {
    for (int i = 5; i < globalSize; ++i)
      global[i] = global[i % 5];
  }
  if (colours == Colours::FewRepeats) {
    for (int i : {9, 77, 250, 251, 252, 253, 254, 255})
      global[i] = global[i % 3];
  }

  std::vector<BuiltFrame> frames;
  for (std::size_t n = 0; n < count; ++n) {
    BuiltFrame f;
    const bool whole = n == 0 ? colours == Colours::FullTable || pick(2) : pick(5) == 0;
    if (whole) {
      f.width = width;
      f.height = height;
    } else {
      f.left = std::uint16_t(pick(width + 2));  // sometimes outside the canvas
      f.top = std::uint16_t(pick(height + 2));
      f.width = std::uint16_t(pick(width / 2 + 2));  // sometimes zero
      f.height = std::uint16_t(pick(height / 2 + 2));
    }
    if (n == 0 && !whole && pick(3) == 0)
      f.width = width + 3;  // grows the canvas
    f.interlaced = pick(3) == 0;
    f.control = pick(6) != 0;
    f.disposal = f.control ? pick(8) : 0;
    int paletteSize = globalSize;
    if (colours == Colours::LocalTables && pick(4) != 0) {
      for (int i = 0; i < 256; ++i) {
        f.localPalette.push_back({std::uint8_t(pick(256)), std::uint8_t(pick(256)), 200});
      }
      paletteSize = 256;
    } else if (colours == Colours::PaddedGlobal && pick(4) == 0) {
      for (int i = 0; i < 8; ++i)  // some new colours, some the global table's
        f.localPalette.push_back(pick(2) ? global[i] : Rgb{std::uint8_t(pick(256)), 7, 9});
      paletteSize = 8;
    } else if (colours == Colours::FewRepeats && pick(4) == 0) {
      for (int i = 0; i < 8; ++i)
        f.localPalette.push_back(pick(2) ? global[pick(256)] : Rgb{std::uint8_t(pick(3)), 7, 9});
      paletteSize = 8;
    }
    const bool opaqueFirst = colours == Colours::FullTable && n == 0;
    if (f.control && !opaqueFirst && pick(2))
      f.transparentIndex = pick(paletteSize);
    if (colours == Colours::FullTable)
      f.disposal = f.disposal == 2 ? 1 : f.disposal;
    if (opaqueFirst && f.disposal == 3)
      f.disposal = 0;
    // A few indices beyond a small table.
    const int indexRange = paletteSize < 256 ? paletteSize + 2 : 256;
    for (std::size_t i = 0; i < std::size_t(f.width) * f.height; ++i) {
      f.indices.push_back(std::uint8_t(pick(indexRange)));
    }
    frames.push_back(f);
  }
  GifBuilder builder(width, height);
  builder.globalPalette(global);
  for (const BuiltFrame& f : frames)
    builder.frame(f);
  return {builder.build(), modelFrames(width, height, global, frames)};
}

std::vector<std::vector<std::size_t>> orders(std::size_t count, unsigned seed) {
  std::vector<std::size_t> forward(count);
  std::iota(forward.begin(), forward.end(), 0);
  std::vector<std::size_t> backward(forward.rbegin(), forward.rend());
  std::vector<std::size_t> shuffled = forward;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(seed));
  std::vector<std::size_t> jumps;  // repeats, end to start, back and forth
  std::mt19937 rng(seed + 1);
  for (std::size_t i = 0; i < 2 * count; ++i)
    jumps.push_back(rng() % count);
  jumps.insert(jumps.end(), {count - 1, 0, count - 1, count / 2, count / 2, 1});
  return {forward, backward, shuffled, jumps};
}

struct Case {
  Colours colours;
  std::size_t cacheBytes;
  const char* name;
  bool rgbaOnly = false;  // FrameCursor::preferRgba(), as the Python module composes
};

class RandomAccess : public testing::TestWithParam<Case> {};

TEST_P(RandomAccess, EveryOrderGivesTheModelFrames) {
  const Case& c = GetParam();
  for (unsigned seed = 1; seed <= 10; ++seed) {
    const Animation a = generate(seed, c.colours, 40);
    std::shared_ptr<const GifFile> file;
    ASSERT_TRUE(GifFile::parse(a.gif, file));
    ASSERT_EQ(file->frameCount(), a.frames.size());
    EXPECT_EQ(file->canvasPalette().indexed(), c.colours != Colours::LocalTables);
    const auto walks = orders(a.frames.size(), seed);
    for (std::size_t w = 0; w < walks.size(); ++w) {
      const std::vector<std::size_t>& order = walks[w];
      FrameCursor cursor(file, c.cacheBytes);
      if (c.rgbaOnly)
        cursor.preferRgba();
      std::vector<std::uint8_t> written;
      for (std::size_t step = 0; step < order.size(); ++step) {
        const std::size_t i = order[step];
        cursor.select(i);
        // Written straight to a buffer before rgba() keeps a copy, so it is composed for it.
        written.assign(a.frames[i].pixels.size(), 0xAB);
        cursor.writeRgba(written.data());
        ASSERT_EQ(written, a.frames[i].pixels)
            << "seed " << seed << ", walk " << w << ", frame " << i << " written at step " << step;
        const RgbaImage& got = cursor.rgba();
        ASSERT_EQ(got.pixels, a.frames[i].pixels)
            << "seed " << seed << ", walk " << w << ", frame " << i << " at step " << step;
        if (const IndexedImage* indexed = cursor.indexed()) {
          for (std::size_t p = 0; p < indexed->indices.size(); ++p) {
            const auto& entry = indexed->palette.at(indexed->indices[p]);
            ASSERT_TRUE(std::equal(entry.begin(), entry.end(), &got.pixels[p * 4]))
                << "seed " << seed << ", frame " << i << ": palette form differs at " << p;
          }
        }
      }
    }
  }
}

// Budgets: the default, room for a dozen canvases (eviction, thinning checkpoints), and
// none (every move paints from the start or from a frame that covers everything).
INSTANTIATE_TEST_SUITE_P(
    Budgets,
    RandomAccess,
    testing::Values(
        Case{Colours::Global, FrameCursor::kDefaultCacheBytes, "global_default"},
        Case{Colours::Global, 12 * 23 * 17, "global_tiny"},
        Case{Colours::Global, 0, "global_none"},
        Case{Colours::FullTable, FrameCursor::kDefaultCacheBytes, "full_default"},
        Case{Colours::FullTable, 12 * 23 * 17, "full_tiny"},
        Case{Colours::PaddedGlobal, FrameCursor::kDefaultCacheBytes, "padded_default"},
        Case{Colours::PaddedGlobal, 12 * 23 * 17, "padded_tiny"},
        Case{Colours::FewRepeats, FrameCursor::kDefaultCacheBytes, "repeats_default"},
        Case{Colours::LocalTables, FrameCursor::kDefaultCacheBytes, "rgba_default"},
        Case{Colours::LocalTables, 12 * 23 * 17 * 4, "rgba_tiny"},
        Case{Colours::LocalTables, 0, "rgba_none"},
        Case{Colours::Global, FrameCursor::kDefaultCacheBytes, "global_rgba_only", true},
        Case{Colours::Global, 12 * 23 * 17 * 4, "global_rgba_only_tiny", true},
        Case{Colours::LocalTables, FrameCursor::kDefaultCacheBytes, "local_rgba_only", true},
        Case{Colours::LocalTables, 0, "local_rgba_only_none", true}),
    [](const testing::TestParamInfo<Case>& tested) { return tested.param.name; });

// Small sub-rectangles with transparency: no frame stands alone, so every move needs history.
std::shared_ptr<const GifFile> patchworkFile(std::size_t count) {
  GifBuilder builder(40, 30);
  builder.globalPalette({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}});
  for (std::size_t n = 0; n < count; ++n) {
    BuiltFrame f;
    f.left = std::uint16_t(n % 30);
    f.top = std::uint16_t(n % 20);
    f.width = f.height = 8;
    f.indices.assign(64, std::uint8_t(n % 4));
    f.control = true;
    f.transparentIndex = 3;
    f.disposal = int(n % 4);
    builder.frame(f);
  }
  std::shared_ptr<const GifFile> file;
  EXPECT_TRUE(GifFile::parse(builder.build(), file));
  return file;
}

std::size_t decodesForWalk(const std::shared_ptr<const GifFile>& file,
                           std::size_t cacheBytes,
                           bool backward) {
  FrameCursor cursor(file, cacheBytes);
  const std::size_t n = file->frameCount();
  for (std::size_t k = 0; k < n; ++k) {
    cursor.select(backward ? n - 1 - k : k);
    cursor.rgba();
  }
  return cursor.framesDecoded();
}

TEST(RandomAccessWork, WalksDoNotStartOverFromTheFirstFrame) {
  const std::size_t n = 120;
  const auto file = patchworkFile(n);
  // Forward: each frame once, whatever the budget.
  EXPECT_EQ(decodesForWalk(file, FrameCursor::kDefaultCacheBytes, false), n);
  EXPECT_EQ(decodesForWalk(file, 0, false), n);
  // Backward with room for all canvases: one pass to the end, the rest comes from the cache.
  EXPECT_EQ(decodesForWalk(file, FrameCursor::kDefaultCacheBytes, true), n);
  // Backward with room for about 16 canvases: blocks between checkpoints are painted again,
  // far from the n * n / 2 of starting over each time.
  EXPECT_LE(decodesForWalk(file, 16 * 40 * 30, true), 4 * n);
}

TEST(RandomAccessWork, FramesThatCoverEverythingNeedNoHistory) {
  // Every frame opaque over the whole canvas: any frame costs one decode, even without cache.
  GifBuilder builder(8, 8);
  builder.globalPalette({{1, 1, 1}, {2, 2, 2}});
  const std::size_t n = 30;
  for (std::size_t i = 0; i < n; ++i) {
    BuiltFrame f;
    f.width = f.height = 8;
    f.indices.assign(64, std::uint8_t(i % 2));
    if (i == 20) {  // may let the frame before show through: needs it
      f.control = true;
      f.transparentIndex = 1;
    }
    builder.frame(f);
  }
  std::shared_ptr<const GifFile> file;
  ASSERT_TRUE(GifFile::parse(builder.build(), file));
  // The file tells which frames cover everything: no walk is needed to learn it.
  FrameCursor cursor(file, 0);
  EXPECT_EQ(cursor.firstFrameComposedFor(20), 19u);
  for (std::size_t i : {25u, 3u, 17u, 29u, 0u, 11u}) {
    EXPECT_EQ(cursor.firstFrameComposedFor(i), i);
    cursor.select(i);
    EXPECT_EQ(cursor.rgba().pixels[0], i % 2 + 1);
  }
  EXPECT_EQ(cursor.framesDecoded(), 6u);
}

}  // namespace
}  // namespace tindrel
