/*
 * Checks the options that shape a batch of splits, first each alone and then through real splits.
 * A frame list and a name template are parsed into a FramePlan, which GifSplit takes directly or
 * planBatch takes inside BatchOptions, together with the mirror base and the skip flag. planBatch
 * sorts the GIFs into those still to split and those already settled, and start() runs the former
 * on a pool. The skip decision depends on what an earlier split left on disk, so those tests write
 * a tiny GIF, split it, and only then plan again.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/record/FramesRecord.h"
#include "engine/record/RecordReading.h"
#include "engine/split/GifSplit.h"
#include "support/GifBuilder.h"
#include "support/PngRead.h"
#include "support/TempDir.h"
#include "tindrel/BatchPlacement.h"
#include "tindrel/BatchPlan.h"
#include "tindrel/EncoderPool.h"
#include "tindrel/FrameNameTemplate.h"
#include "tindrel/FrameSelection.h"

namespace tindrel {
namespace {

namespace fs = std::filesystem;

struct SelectionCase {
  const char* list;
  std::size_t frameCount;
  std::vector<std::size_t> picked;
};

// A step counts from the first frame of its range and not from frame 0: 10-20/4 gives 10, 14, 18,
// where multiples of 4 would give 12, 16, 20. A step longer than its range leaves just the first
// frame, so 2-3/5 gives 2. Ranges are cut at the frame count, and overlapping entries are merged
// into one ascending order.
TEST(FrameSelectionTest, PicksTheListedFramesOfEachGif) {
  const SelectionCase cases[] = {
      {"0-9,20,30-", 35, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 20, 30, 31, 32, 33, 34}},
      {"0-9,20,30-", 5, {0, 1, 2, 3, 4}},  // past the end selects nothing
      {"3,1,3,2-2", 10, {1, 2, 3}},        // ascending, each once
      {"7-", 3, {}},
      {"0", 1, {0}},
      {"10-20/4,30-/3", 38, {10, 14, 18, 30, 33, 36}},  // every Nth from the range's first
      {"2-3/5,4-6/1", 10, {2, 4, 5, 6}},
  };
  for (const SelectionCase& c : cases) {
    FrameSelection selection;
    ASSERT_TRUE(FrameSelection::parse(c.list, &selection).ok()) << c.list;
    EXPECT_EQ(selection.pick(c.frameCount), FrameOrder(c.picked))
        << c.list << " of " << c.frameCount;
  }
  // A selection that was never parsed stands for every frame, though an empty list given to
  // parse() is refused.
  EXPECT_EQ(FrameSelection().pick(3), FrameOrder({0, 1, 2}));
}

// pastEnd() gives back the part of the list that no frame answers, cut to begin at the first
// missing frame the list would really pick. With 15 frames the last index is 14: 10-40/4 picks 10
// and 14, and its next is 18, hence "18-40/4". 10-18/4 has only 18 left, written without a range,
// and 10-17/4 has nothing left, since its last pick is 14.
TEST(FrameSelectionTest, SaysWhatIsPastTheEnd) {
  const struct {
    const char* list;
    std::size_t frameCount;
    const char* pastEnd;
  } cases[] = {
      {"0-9,20,30-", 35, ""}, {"0-9,20,30-", 5, "5-9,20,30-"},
      {"15-", 15, "15-"},     {"14-", 15, ""},
      {"40", 15, "40"},       {"10-40/4", 15, "18-40/4"},
      {"10-18/4", 15, "18"},  {"10-17/4", 15, ""},
      {"0-14", 15, ""},
  };
  for (const auto& c : cases) {
    FrameSelection selection;
    ASSERT_TRUE(FrameSelection::parse(c.list, &selection).ok()) << c.list;
    EXPECT_EQ(selection.pastEnd(c.frameCount), c.pastEnd) << c.list << " of " << c.frameCount;
  }
  EXPECT_EQ(FrameSelection().pastEnd(0), "");
}

// Besides malformed numbers, this covers lists that read well but mean nothing: a range running
// down (5-2), a step of 0, and a step on a single frame (3/2). Spaces and signs are refused too,
// not skipped over.
TEST(FrameSelectionTest, RefusesWhatIsNotAList) {
  for (const char* list : {"", ",", "1,", "a", "-3", "5-2", "1-2-3", " 1", "1..3", "+1", "3/2",
                           "1-9/0", "1-9/", "1-9/2/2", "1-9/-2", "/2"}) {
    FrameSelection selection;
    const Result parsed = FrameSelection::parse(list, &selection);
    EXPECT_FALSE(parsed.ok()) << '"' << list << '"';
    EXPECT_NE(parsed.reason().find("bad frame list"), std::string::npos);
  }
}

// {i} numbers frames from 0 and {n} from 1, so index 17 under {n:03} is 018. The width is a
// minimum, and a longer number is kept whole: 12345 under {i:04} stays 12345. Each row is also
// read backwards, as indexOf() must undo nameOf().
TEST(FrameNameTemplateTest, NamesFramesByTemplate) {
  const struct {
    const char* text;
    std::size_t index;
    const char* name;
  } cases[] = {
      {"{i}.png", 7, "7.png"},
      {"{i:04}.png", 7, "0007.png"},
      {"f{i:04}.png", 12345, "f12345.png"},
      {"{i:01}", 0, "0"},
      {"{n}.png", 0, "1.png"},
      {"frame-{n:03}.png", 17, "frame-018.png"},
  };
  for (const auto& c : cases) {
    FrameNameTemplate names;
    ASSERT_TRUE(FrameNameTemplate::parse(c.text, &names).ok()) << c.text;
    EXPECT_EQ(names.nameOf(c.index), c.name) << c.text;
    EXPECT_EQ(names.indexOf(c.name), c.index) << c.text;
  }
  EXPECT_EQ(FrameNameTemplate().nameOf(4), "4.png");
  // A split clears only frames its names would give: not another padding, nor other files.
  for (const char* other : {"007.png", "7.PNG", "x7.png", ".png", "frames.json"})
    EXPECT_EQ(FrameNameTemplate().indexOf(other), std::nullopt) << other;
  FrameNameTemplate fromOne;
  ASSERT_TRUE(FrameNameTemplate::parse("{n}.png", &fromOne).ok());
  // Under {n} the number 0 would stand for index -1, which an unsigned index can't hold, so the
  // name must be rejected before 1 is taken off.
  EXPECT_EQ(fromOne.indexOf("0.png"), std::nullopt) << "no frame is numbered 0 from 1";
}

// A template needs exactly one number field, or frames would share a name or a name could not be
// read back to one index. A slash is refused, which keeps names inside the split's folder. A width
// must be a 0 followed by digits: {i:01} is accepted above, while {i:2} and {i:0} are not.
TEST(FrameNameTemplateTest, RefusesTemplatesThatCannotNameEachFrame) {
  for (const char* text : {"frame.png", "{j}.png", "frame-{i:2}.png", "{i}{i}.png", "a/{i}.png",
                           "{i:0}.png", "{i:04.png", "{i}}.png", "{i:0999}.png", "{n}{i}.png",
                           "{N}.png", "{n:4}.png", "{in}.png"}) {
    FrameNameTemplate names;
    EXPECT_FALSE(FrameNameTemplate::parse(text, &names).ok()) << text;
  }
}

// FNV-1a 64 as published: shards must not change between versions or machines.
TEST(ShardTest, HashIsTheDocumentedOne) {
  EXPECT_EQ(shardHash(""), 0xcbf29ce484222325ULL);
  EXPECT_EQ(shardHash("a"), 0xaf63dc4c8601ec8cULL);
  EXPECT_EQ(shardHash("foobar"), 0x85944171f73967e8ULL);
  // The shard is the hash modulo the number of shards, counted from 0. This hash ends in hex digit
  // 8, and 8 % 4 is 0, so "foobar" falls in shard 0 of 4.
  EXPECT_EQ(shardOf("foobar", 4), unsigned(0x85944171f73967e8ULL % 4));
}

// The path below the base is rebuilt under the output folder, after `.` and `..` are resolved and
// whether or not the base ends in a slash. `folder` is the split's own folder, and `destination`
// is its parent.
TEST(MirrorTest, PlacesEachGifBySubfolder) {
  const struct {
    const char* gif;
    const char* base;
    const char* relative;
    const char* folder;
  } cases[] = {
      {"/data/in/a/b/x.gif", "/data/in", "a/b/x.gif", "out/a/b/Split-x.gif"},
      {"/data/in/x.gif", "/data/in/", "x.gif", "out/Split-x.gif"},
      {"/data/in/./a/../c/x.gif", "/data/in", "c/x.gif", "out/c/Split-x.gif"},
  };
  for (const auto& c : cases) {
    MirroredGif placed;
    ASSERT_TRUE(mirrorGif(c.gif, c.base, "out", &placed).ok()) << c.gif;
    EXPECT_EQ(placed.relativePath, c.relative);
    EXPECT_EQ(placed.folder, c.folder);
    EXPECT_EQ(placed.destination + "/Split-x.gif", c.folder);
  }
  // The base must match whole path components: /data/input starts with the text /data/in but is
  // another folder. The base itself is no file below it and is refused too.
  for (const char* outside : {"/data/other/x.gif", "/data/in", "/data/input/x.gif"}) {
    MirroredGif placed;
    EXPECT_FALSE(mirrorGif(outside, "/data/in", "out", &placed).ok()) << outside;
  }
}

TEST(FramePlanTest, SplitWritesOnlyTheChosenFramesUnderTheirNames) {
  test::TempDir dir;
  auto builder = test::GifBuilder(2, 1).globalPalette({{0, 0, 0}, {255, 0, 0}, {0, 0, 255}});
  for (const char* row : {"01", "12", "20", "11", "22"})
    builder.frame(test::frameFromRows(0, 0, {row}));
  const std::vector<std::uint8_t> bytes = builder.build();
  const std::string gif = dir / "x.gif";
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // anything opens the GIF.
  std::ofstream(gif, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

  FramePlan plan;
  ASSERT_TRUE(FrameSelection::parse("1,3-", &plan.frames).ok());
  ASSERT_TRUE(FrameNameTemplate::parse("f{i:03}.png", &plan.names).ok());
  EncoderPool pool(2);
  // Writes from the last frame back, while the record checked at the end still lists the frames in
  // ascending order.
  GifSplit split(gif, dir.path().string(), pool, SplitOrder::LastToFirst, plan);
  while (!split.done())
    split.step();
  const GifSplitSummary summary = split.finish();
  ASSERT_TRUE(summary.result.ok()) << summary.result.reason();
  EXPECT_EQ(summary.frames.written, 3u);

  // Comparing the whole set also catches a file that should not be there, such as a frame left out
  // of the plan. A set is used because directory iteration has no fixed order.
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir / "Split-x.gif"))
    names.insert(entry.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"f001.png", "f003.png", "f004.png", "frames.json"}));
  FrameImage image = FrameImage::open(gif);
  // Names keep the frame's index in the GIF and not its place among the chosen ones, so f003.png
  // must show frame 3, although it is the second file. The fixed "f00" works only for one-digit
  // indices.
  for (std::size_t i : {1, 3, 4}) {
    image.selectActiveFrame(i);
    const std::string name = (dir / "Split-x.gif/f00") + std::to_string(i) + ".png";
    EXPECT_EQ(test::readPngFile(name).pixels, image.activeFrame().pixels) << name;
  }
  const std::optional<FramesRecord> record = readFramesRecord(dir / "Split-x.gif");
  ASSERT_TRUE(record);
  std::vector<std::pair<std::size_t, std::string>> listed;
  for (const FramesRecordFrame& frame : record->frames)
    listed.emplace_back(frame.index, frame.file);
  EXPECT_EQ(listed, (std::vector<std::pair<std::size_t, std::string>>{
                        {1, "f001.png"}, {3, "f003.png"}, {4, "f004.png"}}));
}

// Every option of the plan reaches the run that start() makes: the mirror's destinations, the
// frames and their names; and --skip-done then judges with that same frame plan.
TEST(BatchPlanTest, StartRunsThePlanWithItsOptions) {
  test::TempDir dir;
  auto builder = test::GifBuilder(2, 1).globalPalette({{0, 0, 0}, {255, 0, 0}});
  for (const char* row : {"01", "10", "11"})
    builder.frame(test::frameFromRows(0, 0, {row}));
  const std::vector<std::uint8_t> bytes = builder.build();
  std::vector<std::string> gifs;
  // Both GIFs are called x.gif on purpose: without the mirrored subfolders their splits would
  // claim the same Split-x.gif under the output folder.
  for (const char* sub : {"a", "b"}) {
    fs::create_directories(dir.path() / "in" / sub);
    gifs.push_back((dir.path() / "in" / sub / "x.gif").string());
    std::ofstream(gifs.back(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  const std::string out = dir / "out";
  fs::create_directories(out);
  BatchOptions options;
  options.mirrorBase = dir / "in";
  ASSERT_TRUE(FrameSelection::parse("1", &options.framePlan.frames).ok());
  ASSERT_TRUE(FrameNameTemplate::parse("f{i}.png", &options.framePlan.names).ok());

  BatchPlan plan = planBatch(gifs, out, options);
  EXPECT_TRUE(plan.settled.empty());
  EncoderPool pool(2);
  // start() is called on an rvalue and may consume the plan, so `plan` must not be used after
  // this.
  const SplitRunSummary summary = std::move(plan).start(pool).finish();
  EXPECT_EQ(summary.complete, 2u);
  for (const char* sub : {"a", "b"}) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path() / "out" / sub / "Split-x.gif"))
      names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"f1.png", "frames.json"})) << sub;
  }

  options.skipDone = true;
  const BatchPlan again = planBatch(gifs, out, options);
  EXPECT_TRUE(again.gifPaths.empty());
  EXPECT_EQ(again.settled.size(), 2u);
  // The default plan wants all three frames under other names, while the folders hold only f1.png,
  // so both GIFs must come back as work to do.
  options.framePlan = FramePlan();  // every frame: not the split that is there
  EXPECT_EQ(planBatch(gifs, out, options).gifPaths.size(), 2u);
}

// --skip-done skips a folder only when it holds what the split asked now would write: the same
// frames under the same names, in the same format, with the same duplicates and sheet.
TEST(BatchPlanTest, SkipDoneComparesTheOutputsToo) {
  test::TempDir dir;
  auto builder = test::GifBuilder(2, 1).globalPalette({{0, 0, 0}, {255, 0, 0}});
  // The first two frames are equal, which gives Merge and Once a duplicate to act on.
  for (const char* row : {"01", "01", "10"})
    builder.frame(test::frameFromRows(0, 0, {row}));
  const std::vector<std::uint8_t> bytes = builder.build();
  const std::string gif = dir / "x.gif";
  std::ofstream(gif, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // The format is parsed before the names are chosen, because the default names depend on it.
  // parseFrameFormat is checked with EXPECT, as a lambda that returns a value can't use ASSERT.
  const auto planned = [](const char* format, int quality, RgbaColour background,
                          Duplicates duplicates, bool sheet, bool only, std::uint32_t columns) {
    FramePlan plan;
    EXPECT_TRUE(parseFrameFormat(format, &plan.encoding.format).ok());
    plan.names = defaultNamesFor(plan.encoding.format);
    plan.encoding.quality = quality;
    plan.encoding.background = background;
    plan.duplicates = duplicates;
    plan.sheet.wanted = sheet;
    plan.sheet.only = only;
    plan.sheet.columns = columns;
    return plan;
  };
  const RgbaColour white{255, 255, 255, 255}, black{0, 0, 0, 255};
  struct Case {
    const char* name;
    FramePlan done;
    FramePlan asked;
    bool skipped;
  };
  const FramePlan png = planned("png", 90, white, Duplicates::Keep, false, false, 0);
  const FramePlan jpeg = planned("jpeg", 90, white, Duplicates::Keep, false, false, 0);
  const FramePlan sheet = planned("png", 90, white, Duplicates::Keep, true, false, 0);
  const FramePlan sheetOnly = planned("png", 90, white, Duplicates::Keep, true, true, 0);
  // Each row splits with `done`, then plans with `asked`. For jpeg a change of quality or
  // background alone forbids the skip, while the webp row changes both and must still be skipped,
  // because neither alters what would be written. Pairs such as sheet and frames are tried both
  // ways round, since a folder holding more than is asked is no match either.
  const std::vector<Case> cases = {
      {"png again", png, png, true},
      {"jpeg over png", png, jpeg, false},
      {"png over jpeg", jpeg, png, false},
      {"jpeg again", jpeg, jpeg, true},
      {"other quality", jpeg, planned("jpeg", 50, white, Duplicates::Keep, false, false, 0), false},
      {"other background", jpeg, planned("jpeg", 90, black, Duplicates::Keep, false, false, 0),
       false},
      {"webp, quality unused", planned("webp", 90, white, Duplicates::Keep, false, false, 0),
       planned("webp", 50, black, Duplicates::Keep, false, false, 0), true},
      {"sheet over frames", png, sheet, false},
      {"frames over sheet", sheet, png, false},
      {"sheet again", sheet, sheet, true},
      {"sheet only over sheet", sheet, sheetOnly, false},
      {"sheet only again", sheetOnly, sheetOnly, true},
      {"other columns", sheet, planned("png", 90, white, Duplicates::Keep, true, false, 1), false},
      {"merge over keep", png, planned("png", 90, white, Duplicates::Merge, false, false, 0),
       false},
      {"keep over merge", planned("png", 90, white, Duplicates::Merge, false, false, 0), png,
       false},
      {"once again", planned("png", 90, white, Duplicates::Once, true, true, 0),
       planned("png", 90, white, Duplicates::Once, true, true, 0), true},
  };
  EncoderPool pool(2);
  for (const Case& c : cases) {
    // Starts every case from an empty place, so that the skip is judged on this case's `done`
    // split and not on files from the one before.
    fs::remove_all(dir / "Split-x.gif");
    GifSplit split(gif, dir.path().string(), pool, SplitOrder::FirstToLast, c.done);
    while (!split.done())
      split.step();
    ASSERT_TRUE(split.finish().result.ok()) << c.name;
    BatchOptions options;
    options.skipDone = true;
    options.framePlan = c.asked;
    const BatchPlan plan = planBatch({gif}, dir.path().string(), options);
    // Only one GIF is planned, so an empty gifPaths means exactly that it was skipped.
    EXPECT_EQ(plan.gifPaths.empty(), c.skipped) << c.name;
  }
}

}  // namespace
}  // namespace tindrel
