// --sheet: every frame drawn from the sheet at its atlas rectangle is the frame, pixel for pixel,
// whatever the grid, the padding, the pages or the trim.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/json/Json.h"
#include "engine/record/RecordReading.h"
#include "engine/split/GifSplit.h"
#include "engine/split/SplitFolder.h"
#include "support/GifBuilder.h"
#include "support/PngRead.h"
#include "support/TempDir.h"
#include "tindrel/EncoderPool.h"
#include "tindrel/FrameImage.h"
#include "tindrel/FrameSelection.h"

namespace tindrel {
namespace {

namespace fs = std::filesystem;

// Five frames of a 4x3 canvas, each a small square somewhere on a transparent canvas (cleared
// after each frame), so that trimming has something to cut; delays 0, 20, 30, ... ms.
std::vector<std::uint8_t> squaresGif() {
  test::GifBuilder builder(4, 3);
  builder.globalPalette({{0, 0, 0}, {255, 0, 0}, {0, 0, 255}, {0, 255, 0}});
  // Each string is a row of palette indices. "333" starts at column 2 of a canvas 4 wide, so just
  // two of its pixels show. "0" is the transparent index, which leaves the last frame wholly
  // blank: the case where trimming finds nothing to keep.
  const std::vector<std::vector<std::string>> shapes = {
      {"1"}, {"22", "22"}, {"333"}, {"1", "2"}, {"0"}};
  for (std::size_t f = 0; f < shapes.size(); ++f) {
    // The frame's number sets its corner, column f % 3 and row f % 2, so frame 1 starts at (1, 1)
    // and frame 2 at (2, 0). Differing corners make a wrong offset in the atlas visible as a wrong
    // pixel.
    test::BuiltFrame frame =
        test::frameFromRows(std::uint16_t(f % 3), std::uint16_t(f % 2), shapes[f]);
    frame.control = true;
    frame.transparentIndex = 0;
    // Disposal 2 clears the frame's area before the next frame is drawn, so no square shows
    // through into a later frame.
    frame.disposal = 2;
    // GIF delays count hundredths of a second: frame 1 gets 2, which is 20 ms, and frame 4 gets 5,
    // which is 50 ms.
    frame.delay = std::uint16_t(f == 0 ? 0 : f + 1);
    builder.frame(frame);
  }
  return builder.build();
}

std::string readText(const fs::path& path) {
  // A file that cannot be opened throws nothing here; the result is an empty string and the
  // caller's check of the parsed JSON has to catch it.
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A missing or non-integer member marks the test failed without stopping it. The -1 returned then
// spares callers a null pointer, and as a width or height it makes the pixel loops run no rounds.
std::int64_t at(const JsonValue& object, const char* name) {
  const JsonValue* value = object.find(name);
  EXPECT_TRUE(value && value->isInteger()) << name;
  return value && value->isInteger() ? value->integer() : -1;
}

// The expected size is that of page 0 alone, as a later page may hold fewer frames. The page count
// also decides the file names the test looks for.
struct SheetCase {
  const char* name;
  SheetOptions sheet;
  std::size_t pages;
  std::int64_t firstPageWidth;
  std::int64_t firstPageHeight;
};

// GoogleTest finds this function through the type's namespace and prints the case by its name
// instead of dumping the struct's bytes.
void PrintTo(const SheetCase& c, std::ostream* out) {
  *out << c.name;
}

class SpriteSheetSplit : public testing::TestWithParam<SheetCase> {};

// Splits the GIF once with the case's options, then walks the pages in order, rebuilds each frame
// from its atlas entry and compares it with the same frame decoded straight from the GIF.
TEST_P(SpriteSheetSplit, EveryAtlasRectangleHoldsItsFrame) {
  const SheetCase& c = GetParam();
  const test::TempDir dir;
  const std::vector<std::uint8_t> bytes = squaresGif();
  std::ofstream(dir / "s.gif", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  fs::create_directory(dir / "out");
  EncoderPool pool(2);
  FramePlan plan;
  plan.sheet = c.sheet;
  // The helper that builds the options leaves this flag alone, so it has to be set after the copy.
  plan.sheet.wanted = true;
  GifSplit split(dir / "s.gif", dir / "out", pool, SplitOrder::FirstToLast, plan);
  while (!split.done())
    split.step();
  const GifSplitSummary summary = split.finish();
  ASSERT_TRUE(summary.result) << summary.result.reason();
  EXPECT_EQ(summary.sheetPages, c.pages);
  // With the sheet alone no frame files are written, though the record read at the end must still
  // list five frames.
  EXPECT_EQ(summary.frames.written, c.sheet.only ? 0u : 5u);

  // Decoded from the GIF's bytes and not from the split's output, so an error in the sheet cannot
  // hide in the expected picture.
  FrameImage frames = FrameImage::fromBytes(bytes);
  // Runs on across the pages: with four frames on page 0, the first name on page 1 has to be frame
  // 4.
  std::size_t seen = 0;
  for (std::size_t page = 0; page < c.pages; ++page) {
    // A lone page has no number in its name; as soon as there are two, the first is already
    // sheet-0.
    const std::string stem = c.pages == 1 ? "sheet" : "sheet-" + std::to_string(page);
    const std::optional<JsonValue> atlas =
        JsonValue::parse(readText(dir / ("out/Split-s.gif/" + stem + ".json")));
    ASSERT_TRUE(atlas) << stem;
    const JsonValue& meta = *atlas->find("meta");
    EXPECT_EQ(meta.find("image")->string(), stem + ".png");
    EXPECT_EQ(meta.find("app")->string(), "tindrel");
    EXPECT_EQ(meta.find("format")->string(), "RGBA8888");
    EXPECT_EQ(meta.find("scale")->string(), "1");
    const RgbaImage image = test::readPngFile(dir / ("out/Split-s.gif/" + stem + ".png"));
    EXPECT_EQ(at(*meta.find("size"), "w"), std::int64_t(image.width));
    EXPECT_EQ(at(*meta.find("size"), "h"), std::int64_t(image.height));
    if (page == 0) {
      EXPECT_EQ(image.width, c.firstPageWidth);
      EXPECT_EQ(image.height, c.firstPageHeight);
      // The first page names its sibling pages and leaves itself out, so two pages give a list of
      // one. A lone page must not have the member at all.
      EXPECT_EQ(meta.find("related_multi_packs") != nullptr, c.pages > 1);
      if (c.pages > 1) {
        EXPECT_EQ(meta.find("related_multi_packs")->array().size(), c.pages - 1);
      }
    }
    // The animation is filed under the GIF's own file name and lists keys of the "frames" object
    // in playing order.
    const std::vector<JsonValue>& order = atlas->find("animations")->find("s.gif")->array();
    for (const JsonValue& name : order) {
      // std::stoul stops at the first character that is no digit, so "3.png" gives 3, the frame's
      // number in the source.
      const std::size_t index = std::stoul(name.string());
      EXPECT_EQ(index, seen) << "in the order of the frames";
      ++seen;
      const JsonValue& entry = *atlas->find("frames")->find(name.string());
      const JsonValue& rect = *entry.find("frame");
      const JsonValue& source = *entry.find("spriteSourceSize");
      EXPECT_FALSE(entry.find("rotated")->boolean());
      // The source size stays that of the full 4x3 canvas even when the frame was trimmed; a
      // client needs it to put the cut picture back in place.
      EXPECT_EQ(at(*entry.find("sourceSize"), "w"), 4);
      EXPECT_EQ(at(*entry.find("sourceSize"), "h"), 3);
      // A delay of 0 is expected as the 100 ms it is played with, not as stored. The others keep
      // theirs: frame 3 was given 4 hundredths, and 10 * (3 + 1) is 40 ms.
      EXPECT_EQ(at(entry, "duration"), index == 0 ? 100 : std::int64_t(10 * (index + 1)))
          << "the played delay";
      // Equal sizes mean the picture is copied one to one, without scaling, which the pixel copy
      // below relies on.
      EXPECT_EQ(at(rect, "w"), at(source, "w"));
      EXPECT_EQ(at(rect, "h"), at(source, "h"));
      // The flag must agree with the rectangle: set exactly when the kept part is smaller than the
      // canvas in either direction.
      EXPECT_EQ(entry.find("trimmed")->boolean(), at(source, "w") != 4 || at(source, "h") != 3);
      if (!c.sheet.trim) {
        EXPECT_FALSE(entry.find("trimmed")->boolean());
      }
      // Drawn as a client draws it: the rectangle placed at spriteSourceSize on a blank canvas.
      frames.selectActiveFrame(index);
      // Starts as 48 zero bytes, so what trimming cut away has to have been transparent for the
      // comparison to hold. In the copy the inner 4 is the canvas width and the outer 4 the bytes
      // of a pixel: canvas position (1, 1) begins at byte (1 * 4 + 1) * 4 = 20.
      RgbaImage drawn{4, 3, std::vector<std::uint8_t>(4 * 3 * 4, 0)};
      for (std::int64_t y = 0; y < at(rect, "h"); ++y)
        for (std::int64_t x = 0; x < at(rect, "w"); ++x)
          for (std::size_t b = 0; b < 4; ++b)
            drawn.pixels[std::size_t(((at(source, "y") + y) * 4 + at(source, "x") + x) * 4) + b] =
                image.pixels[std::size_t(((at(rect, "y") + y) * image.width + at(rect, "x") + x) *
                                         4) +
                             b];
      // The comparison gives an empty text for equal pictures; otherwise its text lands in the
      // failure message.
      EXPECT_EQ(test::compareRgba(frames.activeFrame(), drawn), "") << stem << " " << index;
    }
  }
  // Without this count a page that lists too few frames would pass, since the loop checks just the
  // names it finds.
  EXPECT_EQ(seen, 5u);
  const std::optional<FramesRecord> record = readFramesRecord(dir / "out/Split-s.gif");
  ASSERT_TRUE(record);
  EXPECT_EQ(record->frames.size(), 5u);
  if (c.sheet.only) {
    // In the record a frame's file is then the page that holds it, and frame 0 is on the first
    // page.
    EXPECT_EQ(record->frames[0].file, c.pages == 1 ? "sheet.png" : "sheet-0.png");
  }
}

SheetOptions sheet(std::uint32_t columns,
                   std::uint32_t padding,
                   std::uint32_t maxSide,
                   bool trim,
                   bool only) {
  // The wanted flag keeps its default here; callers set it themselves.
  SheetOptions options;
  options.columns = columns;
  options.padding = padding;
  options.maxSide = maxSide;
  options.trim = trim;
  options.only = only;
  return options;
}

// Padding lies between cells, not around them: five cells of 4 with gaps of 2 make 5 * 4 + 4 * 2 =
// 28. In "pages" two rows take 3 + 1 + 3 = 7 and a third would need 11, over the limit of 9, so
// four frames fit and the fifth opens a second page. Trimmed cells take the largest kept size,
// 2x2: five in a row are 10 wide, and under a limit of 7 two with a gap give 5 where three would
// need 8.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    SpriteSheetSplit,
    testing::Values(SheetCase{"near_square", sheet(0, 0, 4096, false, false), 1, 8, 9},
                    SheetCase{"one_row_padded", sheet(5, 2, 4096, false, false), 1, 28, 3},
                    SheetCase{"pages", sheet(2, 1, 9, false, true), 2, 9, 7},
                    SheetCase{"trimmed", sheet(5, 0, 4096, true, false), 1, 10, 2},
                    SheetCase{"trimmed_pages_only", sheet(0, 1, 7, true, true), 2, 5, 5}),
    [](const testing::TestParamInfo<SheetCase>& tested) { return std::string(tested.param.name); });

TEST(SpriteSheet, AFrameLargerThanTheLargestSheetFailsTheSplitWithoutARecord) {
  const test::TempDir dir;
  const std::vector<std::uint8_t> bytes = squaresGif();
  std::ofstream(dir / "s.gif", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  fs::create_directory(dir / "out");
  EncoderPool pool(1);
  FramePlan plan;
  plan.sheet.wanted = true;
  // The canvas is 4 wide, so not even one whole frame fits a side of 3, whatever the grid.
  plan.sheet.maxSide = 3;
  GifSplit split(dir / "s.gif", dir / "out", pool, SplitOrder::FirstToLast, plan);
  // The loop has to end on a failing split too; the failure is reported by finish().
  while (!split.done())
    split.step();
  const GifSplitSummary summary = split.finish();
  EXPECT_FALSE(summary.result);
  EXPECT_NE(summary.result.reason().find("does not fit a sheet"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "out/Split-s.gif/frames.json"));
}

// A set, because a directory is listed in no fixed order. Subfolders count as names but are not
// entered.
std::set<std::string> namesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

void splitInto(const fs::path& gif, const fs::path& out, const FramePlan& plan) {
  // Declared before the split, so it is destroyed after it.
  EncoderPool pool(2);
  GifSplit split(gif, out, pool, SplitOrder::FirstToLast, plan);
  while (!split.done())
    split.step();
  const GifSplitSummary summary = split.finish();
  // A fatal assertion leaves just this helper: the test is marked failed, but its caller goes on
  // to the next line.
  ASSERT_TRUE(summary.result) << summary.result.reason();
}

// With two columns and a gap of 1, a limit of 9 spreads the five frames over two pages, while 4096
// holds them on one.
FramePlan sheetPlan(bool wanted, bool only, std::uint32_t maxSide) {
  FramePlan plan;
  plan.sheet = sheet(2, 1, maxSide, false, only);
  plan.sheet.wanted = wanted;
  return plan;
}

// A re-split leaves what it writes, nothing of the old split's sheet: no page past its own, no
// sheet when it writes none. The user's own file stays.
TEST(SpriteSheet, AReSplitLeavesOnlyItsOwnPages) {
  struct Case {
    const char* name;
    FramePlan before;
    FramePlan after;
  };
  const std::vector<Case> cases = {
      {"pages, then one page", sheetPlan(true, false, 9), sheetPlan(true, false, 4096)},
      {"pages, then one page only", sheetPlan(true, false, 9), sheetPlan(true, true, 4096)},
      {"pages only, then one page only", sheetPlan(true, true, 9), sheetPlan(true, true, 4096)},
      {"sheet, then none", sheetPlan(true, false, 4096), sheetPlan(false, false, 4096)},
      {"pages only, then frames", sheetPlan(true, true, 9), sheetPlan(false, false, 4096)},
  };
  const std::vector<std::uint8_t> bytes = squaresGif();
  // Swapped in one step, and file by file where the file system refuses the exchange.
  for (const bool refuseExchange : {false, true})
    for (const Case& c : cases) {
      const std::string name = std::string(c.name) + (refuseExchange ? ", file by file" : "");
      const test::TempDir dir;
      std::ofstream(dir / "s.gif", std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
      fs::create_directory(dir / "out");
      fs::create_directory(dir / "fresh");
      splitInto(dir / "s.gif", dir / "out", c.before);
      // Written after the first split, which creates the folder, so that the second one finds it
      // there.
      std::ofstream(dir / "out/Split-s.gif/notes.txt") << "mine";
      // The seam is shared by the whole process, so it is set for the re-split alone and put back
      // before the reference split and later tests.
      SplitFolder::testSeam.refuseExchange = refuseExchange;
      splitInto(dir / "s.gif", dir / "out", c.after);
      SplitFolder::testSeam.refuseExchange = false;
      // The same plan in an empty folder gives the names to expect, so the test needs no list of
      // its own for each plan.
      splitInto(dir / "s.gif", dir / "fresh", c.after);
      std::set<std::string> expected = namesIn(dir / "fresh/Split-s.gif");
      expected.insert("notes.txt");
      EXPECT_EQ(namesIn(dir / "out/Split-s.gif"), expected) << name;
      // Nothing may be left beside the result folder either, such as a working folder from the
      // swap.
      EXPECT_EQ(namesIn(dir / "out"), std::set<std::string>{"Split-s.gif"}) << name;
    }
}

// With the sheet alone the record's frames carry the hashes and changed pixels a split into frame
// files gives them, whatever the duplicates choice or the frames picked.
TEST(SpriteSheet, TheSheetAloneRecordsHashesAsFrameFilesDo) {
  const std::vector<std::uint8_t> bytes = squaresGif();
  const test::TempDir dir;
  std::ofstream(dir / "s.gif", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  for (const Duplicates duplicates : {Duplicates::Keep, Duplicates::Merge, Duplicates::Once}) {
    for (const char* picked : {"0-", "0,2-3"}) {
      const std::string name = std::string(duplicatesName(duplicates)) + " " + picked;
      FramePlan files;
      files.duplicates = duplicates;
      ASSERT_TRUE(FrameSelection::parse(picked, &files.frames));
      // Copied before the sheet is set, so both plans share the duplicates choice and the picked
      // frames and differ in the sheet alone.
      FramePlan only = files;
      only.sheet = sheet(0, 0, 4096, false, true);
      only.sheet.wanted = true;
      // Each round starts from empty folders, so it is no re-split; in the first round there is
      // nothing to remove.
      fs::remove_all(dir / "files");
      fs::remove_all(dir / "only");
      fs::create_directory(dir / "files");
      fs::create_directory(dir / "only");
      splitInto(dir / "s.gif", dir / "files", files);
      splitInto(dir / "s.gif", dir / "only", only);
      const std::optional<FramesRecord> written = readFramesRecord(dir / "files/Split-s.gif");
      const std::optional<FramesRecord> sheeted = readFramesRecord(dir / "only/Split-s.gif");
      ASSERT_TRUE(written && sheeted) << name;
      // Must stop the test on a mismatch, as the loop indexes both lists with the same i.
      ASSERT_EQ(written->frames.size(), sheeted->frames.size()) << name;
      for (std::size_t i = 0; i < written->frames.size(); ++i) {
        EXPECT_EQ(sheeted->frames[i].file, "sheet.png") << name;
        // 128 bits are 32 hex digits. The length is checked because two empty hashes would also be
        // equal.
        EXPECT_EQ(sheeted->frames[i].rgbaXxh128.size(), 32u) << name << " " << i;
        EXPECT_EQ(sheeted->frames[i].rgbaXxh128, written->frames[i].rgbaXxh128) << name;
        EXPECT_EQ(sheeted->frames[i].changedPixels, written->frames[i].changedPixels) << name;
      }
    }
  }
}

// The atlas's animation plays the source: with --duplicates once a picture's name comes back
// each time the picture shows (on each page, the cells it holds); merge lists each run once with
// the run's delays added. Frames A A B A, delays 20, 30, 40, 50 ms.
TEST(SpriteSheet, TheAnimationPlaysTheSourceWhateverTheDuplicates) {
  test::GifBuilder builder(2, 1);
  builder.globalPalette({{0, 0, 0}, {255, 0, 0}});
  // Two pixels per row: A is "01" and B is "10". The repeat at frame 1 adjoins its original, the
  // one at frame 3 comes after B, so merge and once treat them differently.
  const char* rows[] = {"01", "01", "10", "01"};
  for (std::uint16_t f = 0; f < 4; ++f) {
    test::BuiltFrame frame = test::frameFromRows(0, 0, {rows[f]});
    frame.control = true;
    frame.delay = std::uint16_t(2 + f);
    builder.frame(frame);
  }
  const std::vector<std::uint8_t> bytes = builder.build();
  const test::TempDir dir;
  std::ofstream(dir / "d.gif", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  using Played = std::vector<std::pair<std::string, std::int64_t>>;  // name, duration
  struct Case {
    Duplicates duplicates;
    std::uint32_t maxSide;  // 2 (with a pixel of padding): one cell a page
    // One list for each expected page, in page order; the number of lists decides the file names.
    std::vector<Played> pages;
  };
  // Merge joins frames 0 and 1 into 20 + 30 = 50 ms but keeps frame 3, as B lies between. Once
  // keeps a single cell for A, so each return of "0.png" shows that cell's 20 ms, not the 30 or 50
  // of the source. At a limit of 2 a second cell below the first would need 1 + 1 + 1 = 3, so B
  // moves to its own page.
  const std::vector<Case> cases = {
      {Duplicates::Keep, 4096, {{{"0.png", 20}, {"1.png", 30}, {"2.png", 40}, {"3.png", 50}}}},
      {Duplicates::Merge, 4096, {{{"0.png", 50}, {"2.png", 40}, {"3.png", 50}}}},
      {Duplicates::Once, 4096, {{{"0.png", 20}, {"0.png", 20}, {"2.png", 40}, {"0.png", 20}}}},
      {Duplicates::Once, 2, {{{"0.png", 20}, {"0.png", 20}, {"0.png", 20}}, {{"2.png", 40}}}},
  };
  for (const Case& c : cases) {
    const std::string name =
        std::string(duplicatesName(c.duplicates)) + " max " + std::to_string(c.maxSide);
    FramePlan plan;
    plan.duplicates = c.duplicates;
    plan.sheet = sheet(1, 1, c.maxSide, false, true);
    plan.sheet.wanted = true;
    fs::remove_all(dir / "out");
    fs::create_directory(dir / "out");
    splitInto(dir / "d.gif", dir / "out", plan);
    for (std::size_t page = 0; page < c.pages.size(); ++page) {
      const std::string stem = c.pages.size() == 1 ? "sheet" : "sheet-" + std::to_string(page);
      const std::optional<JsonValue> atlas =
          JsonValue::parse(readText(dir / ("out/Split-d.gif/" + stem + ".json")));
      ASSERT_TRUE(atlas) << name << " " << stem;
      Played played;
      // The duration belongs to the cell and is looked up by name, so a name listed three times
      // yields the same duration three times.
      for (const JsonValue& frame : atlas->find("animations")->find("d.gif")->array())
        played.emplace_back(frame.string(),
                            at(*atlas->find("frames")->find(frame.string()), "duration"));
      EXPECT_EQ(played, c.pages[page]) << name << " " << stem;
    }
  }
}

}  // namespace
}  // namespace tindrel
