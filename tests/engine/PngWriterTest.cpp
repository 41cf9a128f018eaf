#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/png/PngRowFilter.h"
#include "engine/png/PngWriter.h"
#include "support/ExpandToRgba.h"
#include "support/PngRead.h"
#include "tindrel/FrameImage.h"
#include "tindrel/RgbaColour.h"

namespace tindrel {
namespace {

// Gets x, y and the pixel's number in row order.
using PixelFunction = std::function<RgbaColour(std::uint32_t x, std::uint32_t y, std::uint32_t i)>;

RgbaImage makeImage(std::uint32_t width, std::uint32_t height, const PixelFunction& pixel) {
  RgbaImage image;
  image.width = width;
  image.height = height;
  image.pixels.resize(std::size_t(width) * height * 4);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const RgbaColour p = pixel(x, y, y * width + x);
      std::memcpy(image.row(y) + x * 4, p.data(), 4);
    }
  }
  return image;
}

// `count` distinct colours scattered over the picture, all of them present when it has at least
// `count` pixels; every `transparentEvery`-th colour gets an alpha below 255 (0 = all opaque).
PixelFunction colours(std::uint32_t count, std::uint32_t transparentEvery = 0) {
  return [=](std::uint32_t, std::uint32_t, std::uint32_t i) {
    const std::uint32_t c = std::uint32_t(std::uint64_t(i) * 7919 % count);
    const bool seeThrough = transparentEvery != 0 && c % transparentEvery == 0;
    return RgbaColour{std::uint8_t(c * 37), std::uint8_t(c >> 3), std::uint8_t(c * 11 + 5),
                      std::uint8_t(seeThrough ? c % 200 : 255)};
  };
}

PixelFunction randomPixels(bool withAlpha) {
  auto engine = std::make_shared<std::mt19937>(2024);
  return [=](std::uint32_t, std::uint32_t, std::uint32_t) {
    const std::uint32_t r = (*engine)();
    return RgbaColour{std::uint8_t(r), std::uint8_t(r >> 8), std::uint8_t(r >> 16),
                      std::uint8_t(withAlpha ? r >> 24 : 255)};
  };
}

// Each pixel one of `count` colours at random: palette rows of noise, where the filters' ties
// (Paeth's above all) are common.
PixelFunction randomEntries(std::uint32_t count) {
  auto engine = std::make_shared<std::mt19937>(7);
  const PixelFunction colour = colours(count);
  return [=](std::uint32_t x, std::uint32_t y, std::uint32_t) {
    return colour(x, y, (*engine)() % count);
  };
}

struct PngLayout {
  int bitDepth = 0;
  int colourType = 0;
  std::vector<std::pair<std::string, std::uint32_t>> chunks;  // type, data length

  long lengthOf(const std::string& type) const {
    for (const auto& [t, length] : chunks) {
      if (t == type)
        return long(length);
    }
    return -1;
  }
};

PngLayout layoutOf(const std::vector<std::uint8_t>& png) {
  PngLayout layout;
  if (png.size() < 33)
    return layout;
  layout.bitDepth = png[24];
  layout.colourType = png[25];
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::uint32_t length =
        std::uint32_t(png[at]) << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3];
    layout.chunks.emplace_back(std::string(png.begin() + long(at) + 4, png.begin() + long(at) + 8),
                               length);
    at += 12 + std::size_t(length);
  }
  return layout;
}

// Decodes with libpng and requires the exact RGBA bytes, colour of transparent pixels included.
void expectRoundTrip(const RgbaImage& image, const std::vector<std::uint8_t>& png) {
  std::string error;
  const RgbaImage decoded = test::readPngBytes(png, &error);
  ASSERT_TRUE(error.empty()) << error;
  ASSERT_EQ(decoded.width, image.width);
  ASSERT_EQ(decoded.height, image.height);
  EXPECT_EQ(test::compareRgba(image, decoded), "");
  EXPECT_TRUE(decoded.pixels == image.pixels) << "transparent pixels changed colour";
}

struct FormCase {
  const char* name;
  std::uint32_t width;
  std::uint32_t height;
  PixelFunction pixel;
  int colourType;
  int bitDepth;
  long trnsLength;  // -1: no tRNS chunk
};

void PrintTo(const FormCase& c, std::ostream* out) {
  *out << c.name;
}

class PngForm : public testing::TestWithParam<FormCase> {};

TEST_P(PngForm, PicksTheSmallestExactFormAndRoundTrips) {
  const FormCase& c = GetParam();
  const RgbaImage image = makeImage(c.width, c.height, c.pixel);
  const std::vector<std::uint8_t> png = encodePng(image);
  const PngLayout layout = layoutOf(png);
  EXPECT_EQ(layout.colourType, c.colourType);
  EXPECT_EQ(layout.bitDepth, c.bitDepth);
  EXPECT_EQ(layout.lengthOf("tRNS"), c.trnsLength);
  EXPECT_EQ(layout.lengthOf("PLTE") >= 0, c.colourType == 3);
  expectRoundTrip(image, png);
}

const RgbaColour kClear{0, 0, 0, 0};

INSTANTIATE_TEST_SUITE_P(
    Pictures,
    PngForm,
    testing::Values(
        FormCase{"OpaquePalette", 37, 23, colours(200), 3, 8, -1},
        // 256 colours, 52 of them see-through: those come first so tRNS stops after them.
        FormCase{"PaletteWithAlpha", 64, 40, colours(256, 5), 3, 8, 52},
        FormCase{"AllClear", 5, 3, [](auto, auto, auto) { return kClear; }, 3, 1, 1},
        FormCase{"ClearPixelsKeepTheirColour", 9, 4,
                 [](std::uint32_t x, std::uint32_t y, std::uint32_t) {
                   return RgbaColour{std::uint8_t(x * 20), std::uint8_t(y * 50), 7, 0};
                 },
                 3, 8, 36},
        FormCase{"OnePixel", 1, 1,
                 [](auto, auto, auto) {
                   return RgbaColour{1, 2, 3, 255};
                 },
                 3, 1, -1},
        FormCase{"TwoColoursOddWidth", 13, 5, colours(2), 3, 1, -1},
        FormCase{"FourColoursOddWidth", 7, 3, colours(4, 2), 3, 2, 2},
        FormCase{"SixteenColours", 9, 9, colours(16), 3, 4, -1},
        FormCase{"SeventeenColours", 11, 11, colours(17), 3, 8, -1},
        FormCase{"ExactlyTooManyColours", 40, 40, colours(257), 2, 8, -1},
        FormCase{"ManyColoursSomeAlpha", 40, 40, colours(1000, 9), 6, 8, -1},
        FormCase{"ManyColoursLastPixelSeeThrough", 40, 40,
                 [](std::uint32_t x, std::uint32_t y, std::uint32_t i) {
                   RgbaColour p = colours(1000)(x, y, i);
                   if (i == 40 * 40 - 1)
                     p[3] = 254;
                   return p;
                 },
                 6, 8, -1},
        FormCase{"OneLongRow", 3001, 1, colours(300), 2, 8, -1},
        FormCase{"OneTallColumn", 1, 3001, colours(5, 5), 3, 4, 1},
        FormCase{"LargeRandomOpaque", 1000, 700, randomPixels(false), 2, 8, -1},
        FormCase{"LargeRandomAlpha", 1000, 700, randomPixels(true), 6, 8, -1}),
    [](const testing::TestParamInfo<FormCase>& tested) { return tested.param.name; });

// Every row filter and a spread of levels must decode to the same pixels, on rows wide enough
// for the filters' left neighbour to matter, on a smooth picture where filters pay and on noise,
// where the predictors' ties decide bytes.
struct OptionsCase {
  const char* name;
  PngOptions options;
};

void PrintTo(const OptionsCase& c, std::ostream* out) {
  *out << c.name;
}

class PngOptionsRoundTrip : public testing::TestWithParam<OptionsCase> {};

TEST_P(PngOptionsRoundTrip, IsLosslessOnPaletteAndTruecolourRows) {
  const PngOptions& options = GetParam().options;
  const RgbaImage smooth = makeImage(67, 31, [](std::uint32_t x, std::uint32_t y, std::uint32_t) {
    return RgbaColour{std::uint8_t(x * 3 + y), std::uint8_t(y * 5), std::uint8_t(x ^ y),
                      std::uint8_t(255 - x - y)};
  });
  const RgbaImage opaque = makeImage(67, 31, colours(999));
  const RgbaImage palette = makeImage(67, 31, colours(100, 3));
  const RgbaImage smallPalette = makeImage(67, 31, colours(3, 2));
  const RgbaImage noise = makeImage(64, 64, randomPixels(true));
  const RgbaImage paletteNoise = makeImage(128, 128, randomEntries(256));
  for (const RgbaImage* image :
       {&smooth, &opaque, &palette, &smallPalette, &noise, &paletteNoise}) {
    expectRoundTrip(*image, encodePng(*image, options));
  }
}

PngOptions with(PngRowFilter filter, int level) {
  PngOptions options;
  options.compressionLevel = level;
  if (level != kLevelByContent)
    options.truecolourLevel = level;
  options.paletteFilter = filter;
  options.truecolourFilter = filter;
  return options;
}

INSTANTIATE_TEST_SUITE_P(Choices,
                         PngOptionsRoundTrip,
                         testing::Values(OptionsCase{"None", with(PngRowFilter::None, 1)},
                                         OptionsCase{"Sub", with(PngRowFilter::Sub, 1)},
                                         OptionsCase{"Up", with(PngRowFilter::Up, 1)},
                                         OptionsCase{"Average", with(PngRowFilter::Average, 1)},
                                         OptionsCase{"Paeth", with(PngRowFilter::Paeth, 1)},
                                         OptionsCase{"Adaptive", with(PngRowFilter::Adaptive, 1)},
                                         OptionsCase{"Stored", with(PngRowFilter::Adaptive, 0)},
                                         OptionsCase{"Level6", with(PngRowFilter::Paeth, 6)},
                                         OptionsCase{"Level12", with(PngRowFilter::Sub, 12)},
                                         OptionsCase{"Sampled", with(PngRowFilter::Sampled, 7)},
                                         OptionsCase{"Tried", with(PngRowFilter::Tried, 9)},
                                         OptionsCase{"AdaptiveLevelByContent",
                                                     with(PngRowFilter::Adaptive, kLevelByContent)},
                                         OptionsCase{"Defaults", PngOptions()}),
                         [](const testing::TestParamInfo<OptionsCase>& tested) {
                           return tested.param.name;
                         });

IndexedImage indexedImage(std::uint32_t width,
                          std::uint32_t height,
                          std::vector<RgbaColour> palette,
                          std::uint32_t usedEntries) {
  IndexedImage image;
  image.width = width;
  image.height = height;
  image.palette = std::move(palette);
  for (std::uint32_t i = 0; i < width * height; ++i) {
    image.indices.push_back(std::uint8_t(i * 7 % usedEntries));  // all used when 7 is coprime
  }
  return image;
}

std::vector<RgbaColour> grey(std::size_t entries) {
  std::vector<RgbaColour> palette;
  for (std::size_t i = 0; i < entries; ++i) {
    palette.push_back({std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i * 3), 255});
  }
  return palette;
}

TEST(PngIndexed, WritesOnlyTheEntriesUsedSeeThroughOnesFirst) {
  // A 256-entry global palette of which a frame uses the first 3: two bits per pixel suffice.
  IndexedImage few = indexedImage(21, 6, grey(256), 3);
  // Four entries spread over the palette: renumbered to 0..3.
  IndexedImage spread = indexedImage(9, 7, grey(256), 4);
  for (std::uint8_t& index : spread.indices)
    index = std::array<std::uint8_t, 4>{0, 100, 200, 255}[index];
  // See-through entries among opaque ones move to the front, so tRNS holds just them.
  IndexedImage clear = indexedImage(17, 9, grey(64), 40);
  clear.palette[9] = {0, 0, 0, 0};
  clear.palette[12] = {50, 60, 70, 128};
  // All 256 entries used, the transparent one last.
  IndexedImage full = indexedImage(32, 32, grey(256), 256);
  full.palette[255] = {0, 0, 0, 0};
  // Runs, which the counting skips eight at a time: the last entry only in the first eight.
  IndexedImage runs = indexedImage(64, 4, grey(256), 1);
  std::fill(runs.indices.begin(), runs.indices.end(), 7);
  std::fill_n(runs.indices.begin(), 8, 255);

  struct Case {
    const IndexedImage& image;
    int bitDepth;
    long plteLength;
    long trnsLength;
  };
  for (const Case& c : {Case{few, 2, 9, -1}, Case{spread, 2, 12, -1}, Case{clear, 8, 120, 2},
                        Case{full, 8, 768, 1}, Case{runs, 1, 6, -1}}) {
    const std::vector<std::uint8_t> png = encodePng(c.image);
    const PngLayout layout = layoutOf(png);
    EXPECT_EQ(layout.colourType, 3);
    EXPECT_EQ(layout.bitDepth, c.bitDepth);
    EXPECT_EQ(layout.lengthOf("PLTE"), c.plteLength);
    EXPECT_EQ(layout.lengthOf("tRNS"), c.trnsLength);
    expectRoundTrip(test::expandToRgba(c.image), png);
  }
}

// The trial on a sample of rows must land on the filter that really compresses the whole
// picture better, on both sides of the choice.
TEST(PngIndexed, SampledFilterPicksWhatCompressesBetter) {
  std::mt19937 random(7);
  // Dithering noise: nothing predicts it, and Paeth's differences only add symbols.
  IndexedImage noise = indexedImage(300, 200, grey(256), 256);
  for (std::uint8_t& index : noise.indices)
    index = std::uint8_t(random() % 64);
  // A smooth surface, as in a drawn or captured screen: no row repeats another, so unfiltered
  // rows compress poorly, while Paeth leaves small, repeating differences.
  IndexedImage surface = indexedImage(300, 200, grey(256), 256);
  for (std::uint32_t i = 0; i < 300 * 200; ++i) {
    const std::uint32_t x = i % 300, y = i / 300;
    surface.indices[i] = std::uint8_t(x * x / 97 + y * y / 61);
  }

  // A test card (flat bars, a circle, a graded band with soft edges, a digit): short bands of it
  // compress better with Paeth at a quick level, the whole card at the deep level its flat areas
  // earn better unfiltered (3.7 against 4.3 KB).
  FrameImage cardFile = FrameImage::open(TINDREL_TEST_DATA_DIR "/test-card.gif");
  ASSERT_NE(cardFile.activeFrameIndexed(), nullptr);
  const IndexedImage card = *cardFile.activeFrameIndexed();
  // A rendered test pattern, 400 rows: Paeth saves a twentieth of the whole and a sixth of the
  // sample at level 7, short of the third that a picture of fewer bands needs.
  FrameImage renderFile = FrameImage::open(TINDREL_TEST_DATA_DIR "/test-render.gif");
  ASSERT_NE(renderFile.activeFrameIndexed(), nullptr);
  const IndexedImage render = *renderFile.activeFrameIndexed();

  struct Case {
    const IndexedImage& image;
    PngRowFilter better;
  };
  for (const Case& c : {Case{noise, PngRowFilter::None}, Case{surface, PngRowFilter::Paeth},
                        Case{card, PngRowFilter::None}, Case{render, PngRowFilter::Paeth}}) {
    // By content these pictures take level 6 or 7 (or 5 for the noise): the filter is what
    // must match.
    for (const int level : {7, kLevelByContent}) {
      const std::vector<std::uint8_t> none = encodePng(c.image, with(PngRowFilter::None, level));
      const std::vector<std::uint8_t> paeth = encodePng(c.image, with(PngRowFilter::Paeth, level));
      ASSERT_EQ(none.size() < paeth.size(), c.better == PngRowFilter::None) << "fixture misjudged";
      const std::vector<std::uint8_t> chosen =
          encodePng(c.image, with(PngRowFilter::Sampled, level));
      bool matched = false;
      for (const int written :
           level == kLevelByContent ? std::vector<int>{5, 6, 7} : std::vector<int>{level}) {
        matched = matched || chosen == encodePng(c.image, with(c.better, written));
      }
      EXPECT_TRUE(matched) << "level " << level;
    }
  }
}

// A random 24 x 24 tile repeated over 320 x 200: long matches everywhere.
IndexedImage repeatedTile(std::mt19937& random) {
  std::vector<std::uint8_t> tile(24 * 24);
  for (std::uint8_t& index : tile)
    index = std::uint8_t(random());
  IndexedImage tiles = indexedImage(320, 200, grey(256), 256);
  for (std::uint32_t i = 0; i < 320 * 200; ++i)
    tiles.indices[i] = tile[i / 320 % 24 * 24 + i % 320 % 24];
  return tiles;
}

// Dithered between a few neighbouring entries, a band of the picture after another: about
// three bits a pixel.
IndexedImage ditheredBands(std::mt19937& random) {
  IndexedImage dithered = indexedImage(320, 200, grey(256), 256);
  for (std::uint32_t i = 0; i < 320 * 200; ++i)
    dithered.indices[i] = std::uint8_t(i / 320 / 8 * 8 + random() % 8);
  return dithered;
}

// Bars of flat grey, each ordered-dithered between two entries (an 8x8 Bayer matrix), as
// FFmpeg's Bayer dithering writes a test pattern: the deepest search saves a tenth more.
IndexedImage orderedDitherBars() {
  static const int kBayer[8][8] = {
      {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
      {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
      {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
      {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};
  IndexedImage bars = indexedImage(320, 200, grey(256), 256);
  for (std::uint32_t i = 0; i < 320 * 200; ++i) {
    const std::uint32_t x = i % 320, y = i / 320, bar = x / 40;
    bars.indices[i] = std::uint8_t(bar * 2 + (kBayer[y % 8][x % 8] < int(bar * 8 + 4) ? 1 : 0));
  }
  return bars;
}

// Cells of 4x4 pixels in two colours and now and then their blend, as in a game of life: the
// deepest search writes more than level 6 here.
IndexedImage lifeCells(std::mt19937& random) {
  std::vector<std::uint8_t> cells(80 * 50);
  for (std::uint8_t& cell : cells)
    cell = std::uint8_t(random() % 8 == 0 ? 2 : random() % 2);
  IndexedImage life = indexedImage(320, 200, grey(256), 256);
  for (std::uint32_t i = 0; i < 320 * 200; ++i)
    life.indices[i] = cells[i / 320 / 4 * 80 + i % 320 / 4];
  return life;
}

// The level follows how well the sample compressed: the deepest search for repetitive
// pictures where it pays, level 6 where it buys little, one step up for dithered ones. (On
// noise every level writes the same bytes.)
TEST(PngIndexed, LevelByContentFollowsTheSample) {
  std::mt19937 random(11);
  const IndexedImage bars = orderedDitherBars();
  const IndexedImage life = lifeCells(random);
  const IndexedImage dithered = ditheredBands(random);

  struct Case {
    const IndexedImage& image;
    int level;
  };
  for (const Case& c : {Case{bars, 7}, Case{life, 6}, Case{dithered, 5}}) {
    PngOptions fixed;
    fixed.paletteFilter = PngRowFilter::None;
    fixed.compressionLevel = c.level;
    const std::vector<std::uint8_t> expected = encodePng(c.image, fixed);
    for (const int other : {4, 5, 6, 7}) {
      fixed.compressionLevel = other;
      if (other != c.level) {
        ASSERT_NE(encodePng(c.image, fixed), expected) << "levels " << other << " and " << c.level;
      }
    }
    EXPECT_EQ(encodePng(c.image), expected) << "level " << c.level;
  }
}

// --compression changes the bytes, never the pixels: smallest writes less than the default on
// repetitive, dithered and truecolour pictures.
TEST(PngCompression, KeepsThePixelsAndOrdersTheBytes) {
  std::mt19937 random(3);
  const IndexedImage tiles = repeatedTile(random);
  const IndexedImage dithered = ditheredBands(random);
  const RgbaImage smooth =
      makeImage(160, 120, [&](std::uint32_t x, std::uint32_t y, std::uint32_t) {
        return RgbaColour{std::uint8_t(x + random() % 3), std::uint8_t(y * 2), std::uint8_t(x ^ y),
                          255};
      });

  const auto sizes = [](const auto& image, const RgbaImage& pixels) {
    std::vector<std::size_t> bytes;
    for (const Compression c : {Compression::Fast, Compression::Default, Compression::Smallest}) {
      const std::vector<std::uint8_t> png = encodePng(image, pngOptionsFor(c));
      expectRoundTrip(pixels, png);
      bytes.push_back(png.size());
    }
    return bytes;
  };
  // Fast writes what the default does on repetitive palette and on truecolour pictures, level 1
  // elsewhere (whose bytes may come out either side of the default's).
  const std::vector<std::size_t> repetitive = sizes(tiles, test::expandToRgba(tiles));
  const std::vector<std::size_t> truecolour = sizes(smooth, smooth);
  const std::vector<std::size_t> noisy = sizes(dithered, test::expandToRgba(dithered));
  EXPECT_EQ(repetitive[0], repetitive[1]);
  EXPECT_EQ(truecolour[0], truecolour[1]);
  EXPECT_NE(encodePng(dithered, pngOptionsFor(Compression::Fast)), encodePng(dithered));
  for (const auto& bytes : {repetitive, truecolour, noisy})
    EXPECT_LT(bytes[2], bytes[1]) << "smallest";
  // Smallest keeps the smallest of the ways it tries whole, whichever level 1 preferred.
  for (const IndexedImage* image : {&tiles, &dithered}) {
    std::size_t fewest = SIZE_MAX;
    for (const PngRowFilter filter : {PngRowFilter::None, PngRowFilter::Paeth}) {
      PngOptions fixed;
      fixed.compressionLevel = 12;
      fixed.paletteFilter = filter;
      fewest = std::min(fewest, encodePng(*image, fixed).size());
    }
    EXPECT_LE(encodePng(*image, pngOptionsFor(Compression::Smallest)).size(), fewest);
  }

  Compression parsed = Compression::Default;
  for (const auto& [text, value] :
       {std::pair{"fast", Compression::Fast}, std::pair{"default", Compression::Default},
        std::pair{"smallest", Compression::Smallest}}) {
    ASSERT_TRUE(parseCompression(text, &parsed)) << text;
    EXPECT_EQ(parsed, value);
  }
  for (const char* wrong : {"", "Fast", "best", "9"})
    EXPECT_FALSE(parseCompression(wrong, &parsed)) << wrong;
}

// Truecolour rows take Sub, Up or Paeth, whichever compresses the whole picture best.
TEST(PngTruecolour, SampledFilterPicksSubUpOrPaethAsCompressingDoes) {
  std::mt19937 random(5);
  const auto step = [&random] { return std::uint8_t(random() % 5 - 2); };
  // Rows that each wander from left to right on their own: Sub leaves small steps.
  std::vector<std::uint8_t> walk(96 * 64 * 3);
  for (std::size_t i = 0; i < walk.size(); ++i)
    walk[i] = std::uint8_t((i % (96 * 3) < 3 ? std::uint8_t(random()) : walk[i - 3]) + step());
  const RgbaImage across = makeImage(96, 64, [&](std::uint32_t, std::uint32_t, std::uint32_t i) {
    return RgbaColour{walk[i * 3], walk[i * 3 + 1], walk[i * 3 + 2], 255};
  });
  // Random rows that change a little from each row to the next: Up leaves small steps.
  std::vector<std::uint8_t> drift(96 * 64 * 3);
  for (std::size_t i = 0; i < drift.size(); ++i)
    drift[i] = i < 96 * 3 ? std::uint8_t(random()) : std::uint8_t(drift[i - 96 * 3] + step());
  const RgbaImage down = makeImage(96, 64, [&](std::uint32_t, std::uint32_t, std::uint32_t i) {
    return RgbaColour{drift[i * 3], drift[i * 3 + 1], drift[i * 3 + 2], 255};
  });

  // The one beside the other: Paeth follows the left or the upper neighbour, whichever the
  // pixels around say, and leaves small steps on both halves.
  const RgbaImage halves = makeImage(96, 64, [&](std::uint32_t x, std::uint32_t, std::uint32_t i) {
    const std::vector<std::uint8_t>& from = x < 48 ? walk : drift;
    return RgbaColour{from[i * 3], from[i * 3 + 1], from[i * 3 + 2], 255};
  });

  struct Case {
    const RgbaImage& image;
    PngRowFilter better;
  };
  for (const Case& c : {Case{across, PngRowFilter::Sub}, Case{down, PngRowFilter::Up},
                        Case{halves, PngRowFilter::Paeth}}) {
    std::vector<std::uint8_t> best;
    std::vector<std::uint8_t> expected;
    for (const PngRowFilter filter : {PngRowFilter::Sub, PngRowFilter::Up, PngRowFilter::Paeth}) {
      PngOptions fixed;
      fixed.truecolourFilter = filter;
      std::vector<std::uint8_t> png = encodePng(c.image, fixed);
      EXPECT_EQ(layoutOf(png).colourType, 2);
      if (best.empty() || png.size() < best.size())
        best = png;
      if (filter == c.better)
        expected = std::move(png);
    }
    ASSERT_EQ(best, expected) << "fixture misjudged";
    EXPECT_EQ(encodePng(c.image), expected);
  }
}

TEST(PngIndexed, RefusesWhatCannotBeAValidPng) {
  IndexedImage beyond = indexedImage(4, 4, grey(8), 8);
  beyond.indices[5] = 8;  // one past the palette
  IndexedImage noPalette = indexedImage(4, 4, {}, 1);
  IndexedImage empty;
  IndexedImage shortIndices = indexedImage(4, 4, grey(8), 8);
  shortIndices.indices.pop_back();
  for (const IndexedImage* image : {&beyond, &noPalette, &empty, &shortIndices}) {
    EXPECT_TRUE(encodePng(*image).empty());
  }
  EXPECT_TRUE(encodePng(RgbaImage()).empty());
}

// Encoders run on several threads at once; each thread's compressors must stay its own.
TEST(PngWriter, ThreadsEncodingAtOnceGetTheSameBytesAsOneThread) {
  const RgbaImage palette = makeImage(300, 200, colours(230, 7));
  const RgbaImage truecolour = makeImage(300, 200, colours(5000));
  const std::vector<std::uint8_t> expectedPalette = encodePng(palette);
  const std::vector<std::uint8_t> expectedTruecolour = encodePng(truecolour);

  std::vector<int> mismatches(4, 0);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < mismatches.size(); ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 20; ++i) {
        if (encodePng(palette) != expectedPalette)
          ++mismatches[t];
        if (encodePng(truecolour) != expectedTruecolour)
          ++mismatches[t];
      }
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

TEST(PngWriter, SavePngWritesAFileOrSaysWhyNot) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("tindrel-png-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "0.png").string();

  const RgbaImage image = makeImage(10, 10, colours(30, 4));
  ASSERT_TRUE(savePng(image, path).ok());
  EXPECT_EQ(test::compareRgba(image, test::readPngFile(path)), "");

  const IndexedImage indexed = indexedImage(10, 10, grey(30), 30);
  ASSERT_TRUE(savePng(indexed, path).ok());
  EXPECT_EQ(test::compareRgba(test::expandToRgba(indexed), test::readPngFile(path)), "");

  const Result empty = savePng(RgbaImage(), path);
  EXPECT_EQ(empty.kind(), ErrorKind::WriteFailed);
  EXPECT_EQ(empty.reason(), "the picture is empty") << "the path travels beside the reason";

  const Result missingFolder = savePng(image, (folder / "no" / "0.png").string());
  EXPECT_EQ(missingFolder.kind(), ErrorKind::WriteFailed);
  std::filesystem::remove_all(folder);
}

#ifdef TINDREL_ENABLE_ASSERTIONS
// Adaptive and Sampled choose among the fixed filters; asked to filter a row themselves, they
// name the caller's fault instead of writing a row under a filter type PNG does not have.
TEST(PngRowFilterDeathTest, AChoiceOfFiltersIsNoFilterOfItsOwn) {
  const std::uint8_t row[4] = {1, 2, 3, 4};
  const std::uint8_t above[4] = {};
  std::uint8_t out[4];
  for (const PngRowFilter choice : {PngRowFilter::Adaptive, PngRowFilter::Sampled})
    EXPECT_DEATH(filterRow(choice, row, above, out, 4, 1), "internal error");
}
#endif

}  // namespace
}  // namespace tindrel
