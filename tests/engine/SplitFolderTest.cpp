// Which folder a split may write into when the one of its name is already there, and what a
// split cleans out of the folder it takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/record/FramesRecord.h"
#include "engine/record/RecordReading.h"
#include "engine/record/SplitDescription.h"
#include "engine/split/GifSplit.h"
#include "engine/split/SplitFolder.h"
#include "support/ChildProcess.h"
#include "support/GifBuilder.h"
#include "support/TempDir.h"
#include "tindrel/Engine.h"

namespace tindrel {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> twoFrameGif(char colour) {
  return test::GifBuilder(2, 1)
      .globalPalette({{0, 0, 0}, {255, 0, 0}, {0, 0, 255}})
      .frame(test::frameFromRows(0, 0, {std::string(2, colour)}))
      .frame(test::frameFromRows(1, 0, {"0"}))
      .build();
}

void writeBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void writeText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

std::set<std::string> namesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

FramesRecord sourceOf(const fs::path& gif) {
  return describeSplit(FrameImage::open(gif.string()), gif.filename().string());
}

// What a process left when it was killed mid-split: a frame, a temporary file and its marker.
void leaveKilledSplit(const fs::path& folder, const FramesRecord& source) {
  writeText(folder / "1.png", "half of another split");
  writeText(folder / ".tindrel-00000000deadbeef.tmp", "torn");
  writeText(folder / SplitFolder::kMarkerName,
            std::to_string(source.sourceBytes) + " " + source.sourceSha256 + "\n");
}

std::string splitInto(const fs::path& gif, const fs::path& destination) {
  EncoderPool pool(1);
  GifSplit split(gif.string(), destination.string(), pool, SplitOrder::LastToFirst);
  while (!split.done())
    split.step();
  const GifSplitSummary summary = split.finish();
  EXPECT_TRUE(summary.result.ok()) << summary.failurePath << ": " << summary.result.reason();
  return fs::path(summary.folder).filename().string();
}

TEST(SplitFolder, AKilledSplitOfTheSameGifIsRedoneInPlaceAndItsLeftoversGo) {
  test::TempDir dir;
  writeBytes(dir.path() / "cat.gif", twoFrameGif('1'));
  leaveKilledSplit(dir.path() / "out/Split-cat.gif", sourceOf(dir.path() / "cat.gif"));

  EXPECT_EQ(splitInto(dir.path() / "cat.gif", dir.path() / "out"), "Split-cat.gif");
  EXPECT_EQ(namesIn(dir.path() / "out/Split-cat.gif"),
            (std::set<std::string>{"0.png", "1.png", "frames.json"}));
  EXPECT_EQ(namesIn(dir.path() / "out"), std::set<std::string>{"Split-cat.gif"});
}

TEST(SplitFolder, AKilledSplitOfAnotherGifIsLeftAlone) {
  test::TempDir dir;
  writeBytes(dir.path() / "cat.gif", twoFrameGif('1'));
  writeBytes(dir.path() / "other/cat.gif", twoFrameGif('2'));
  const fs::path killed = dir.path() / "out/Split-cat.gif";
  leaveKilledSplit(killed, sourceOf(dir.path() / "other/cat.gif"));
  const std::set<std::string> before = namesIn(killed);

  EXPECT_EQ(splitInto(dir.path() / "cat.gif", dir.path() / "out"), "Split-cat.gif (2)");
  EXPECT_EQ(namesIn(killed), before);
}

// While a split holds its folder nobody else writes there, not even to clean it.
TEST(SplitFolder, AHeldFolderIsNotTouched) {
  test::TempDir dir;
  writeBytes(dir.path() / "cat.gif", twoFrameGif('1'));
  writeBytes(dir.path() / "other/cat.gif", twoFrameGif('2'));
  fs::create_directory(dir.path() / "out");
  std::optional<SplitFolder> held;
  const FramesRecord other = sourceOf(dir.path() / "other/cat.gif");
  ASSERT_TRUE(SplitFolder::claim((dir.path() / "out").string(), "cat.gif", other,
                                 other.frames.size(), {}, held));
  EXPECT_EQ(held->path(), (dir.path() / "out/Split-cat.gif").string());
  writeText(dir.path() / "out/Split-cat.gif/.tindrel-0123456789abcdef.tmp", "being written");

  EXPECT_EQ(splitInto(dir.path() / "cat.gif", dir.path() / "out"), "Split-cat.gif (2)");
  EXPECT_TRUE(fs::exists(dir.path() / "out/Split-cat.gif/.tindrel-0123456789abcdef.tmp"));

  held.reset();
  EXPECT_EQ(namesIn(dir.path() / "out/Split-cat.gif"),
            (std::set<std::string>{".tindrel-0123456789abcdef.tmp", SplitFolder::kMarkerName}))
      << "letting go of an incomplete split writes no record and leaves the marker naming it";
}

TEST(SplitFolder, AStoppedSplitIsRedoneInPlaceAndACompleteOneLeavesNoMarker) {
  test::TempDir dir;
  writeBytes(dir.path() / "cat.gif", twoFrameGif('1'));
  fs::create_directory(dir.path() / "out");
  {
    EncoderPool pool(1);
    GifSplit split((dir.path() / "cat.gif").string(), (dir.path() / "out").string(), pool,
                   SplitOrder::FirstToLast);
    split.step();
    split.cancel();
    ASSERT_EQ(split.finish().result.kind(), ErrorKind::Cancelled);
  }
  ASSERT_FALSE(fs::exists(dir.path() / "out/Split-cat.gif/frames.json"));

  EXPECT_EQ(splitInto(dir.path() / "cat.gif", dir.path() / "out"), "Split-cat.gif");
  EXPECT_EQ(namesIn(dir.path() / "out/Split-cat.gif"),
            (std::set<std::string>{"0.png", "1.png", "frames.json"}));
}

std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// out/Split-cat.gif, a complete split of cat.gif, with a frame told apart from the one a
// re-split writes and a file of the user's.
fs::path completeSplitWithUserFile(const test::TempDir& dir) {
  writeBytes(dir.path() / "cat.gif", twoFrameGif('1'));
  fs::create_directory(dir.path() / "out");
  EXPECT_EQ(splitInto(dir.path() / "cat.gif", dir.path() / "out"), "Split-cat.gif");
  const fs::path folder = dir.path() / "out/Split-cat.gif";
  writeText(folder / "0.png", "old frame 0");
  writeText(folder / "notes.txt", "the user's");
  return folder;
}

// A re-split of a complete split is written beside it: stopped at any point, the folder is the
// old complete split as it was; complete, the new one takes its place whole. The user's own
// files in the folder stay either way, and nothing hidden is left beside it.
TEST(SplitFolder, AStoppedReSplitKeepsTheCompleteSplitAndAFinishedOneReplacesItWhole) {
  for (const std::size_t stepsBeforeStop :
       {std::size_t(0), std::size_t(1), std::size_t(2), std::size_t(1000)}) {
    test::TempDir dir;
    const fs::path folder = completeSplitWithUserFile(dir);
    writeText(folder / "1.png", "old frame 1");
    const std::string oldRecord = readText(folder / "frames.json");
    bool finished = false;
    {
      EncoderPool pool(1);
      GifSplit split((dir.path() / "cat.gif").string(), (dir.path() / "out").string(), pool,
                     SplitOrder::FirstToLast);
      for (std::size_t i = 0; i < stepsBeforeStop && !split.done(); ++i)
        split.step();
      finished = split.done();
      split.cancel();
      const GifSplitSummary summary = split.finish();
      EXPECT_EQ(summary.folder, folder.string());
      EXPECT_EQ(summary.result.ok(), finished) << stepsBeforeStop;
    }
    EXPECT_EQ(namesIn(dir.path() / "out"), std::set<std::string>{"Split-cat.gif"})
        << stepsBeforeStop;
    EXPECT_EQ(namesIn(folder),
              (std::set<std::string>{"0.png", "1.png", "frames.json", "notes.txt"}))
        << stepsBeforeStop;
    EXPECT_EQ(readText(folder / "notes.txt"), "the user's");
    EXPECT_EQ(readText(folder / "frames.json"), oldRecord) << stepsBeforeStop;
    EXPECT_EQ(readText(folder / "0.png") == "old frame 0", !finished) << stepsBeforeStop;
    EXPECT_EQ(readText(folder / "1.png") == "old frame 1", !finished) << stepsBeforeStop;
  }
}

// A link named like the split's folder is not followed, even to an empty folder.
TEST(SplitFolder, ALinkInTheFolderPlaceIsNotFollowed) {
  test::TempDir dir;
  writeBytes(dir.path() / "cat.gif", twoFrameGif('1'));
  fs::create_directories(dir.path() / "elsewhere");
  fs::create_directories(dir.path() / "out");
  fs::create_directory_symlink("../elsewhere", dir.path() / "out/Split-cat.gif");

  EXPECT_EQ(splitInto(dir.path() / "cat.gif", dir.path() / "out"), "Split-cat.gif (2)");
  EXPECT_EQ(namesIn(dir.path() / "elsewhere"), std::set<std::string>{});
  EXPECT_TRUE(fs::is_symlink(dir.path() / "out/Split-cat.gif"));
}

// Someone else's folder, with what a split would take for its own.
struct Victim {
  fs::path folder;
  std::map<std::string, std::string> files;
  explicit Victim(const fs::path& at, const std::string& record) : folder(at) {
    files = {{"0.png", "theirs 0"},
             {"1.png", "theirs 1"},
             {"frames.json", record},
             {"keep.txt", "theirs"},
             {SplitFolder::kMarkerName, ""}};
    for (const auto& [name, text] : files)
      writeText(folder / name, text);
  }
  std::map<std::string, std::string> now() const {
    std::map<std::string, std::string> found;
    for (const std::string& name : namesIn(folder))
      found[name] = readText(folder / name);
    return found;
  }
};

// The hidden folder's name before it was made unguessable: ".tindrel-new-" and a hash of the
// folder's name.
std::string oldBesideName(const std::string& folder) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (const unsigned char byte : folder) {
    hash ^= byte;
    hash *= 1099511628211ULL;
  }
  char name[40];
  std::snprintf(name, sizeof name, ".tindrel-new-%016llx", static_cast<unsigned long long>(hash));
  return name;
}

// A link planted at any name a split uses in a shared destination leads nowhere: the folder it
// points to keeps every file as it was, whether the split makes, re-splits or redoes its folder.
TEST(SplitFolder, NoLinkPlantedAtANameItUsesIsFollowed) {
  enum class Before { Nothing, Complete, Killed };
  const struct {
    const char* name;
    Before before;
    std::string link;  // under out/, to the victim's folder or to its file of the same name
  } cases[] = {
      {"the folder", Before::Nothing, "Split-cat.gif"},
      {"the old hidden folder", Before::Complete, oldBesideName("Split-cat.gif")},
      {"the marker", Before::Complete, "Split-cat.gif/.tindrel-split"},
      {"the record", Before::Killed, "Split-cat.gif/frames.json"},
      {"a frame", Before::Killed, "Split-cat.gif/0.png"},
  };
  for (const auto& c : cases) {
    test::TempDir dir;
    writeBytes(dir.path() / "cat.gif", twoFrameGif('1'));
    fs::create_directory(dir.path() / "out");
    if (c.before == Before::Complete) {
      ASSERT_EQ(splitInto(dir.path() / "cat.gif", dir.path() / "out"), "Split-cat.gif");
    }
    if (c.before == Before::Killed)
      leaveKilledSplit(dir.path() / "out/Split-cat.gif", sourceOf(dir.path() / "cat.gif"));
    const std::string record =
        c.before == Before::Complete ? readText(dir.path() / "out/Split-cat.gif/frames.json") : "";
    const Victim victim(dir.path() / "victim", record);
    const fs::path link = dir.path() / "out" / c.link;
    fs::remove(link);
    if (c.link.find('/') == std::string::npos)
      fs::create_directory_symlink(victim.folder, link);
    else
      fs::create_symlink(victim.folder / link.filename(), link);

    const std::string folder = splitInto(dir.path() / "cat.gif", dir.path() / "out");
    EXPECT_EQ(victim.now(), victim.files) << c.name;
    EXPECT_TRUE(readFramesRecord(dir.path() / "out" / folder)) << c.name;
  }
}

// Renamed away with a link put in its place while the split runs, the folder it writes into is
// still the one written: nothing reaches the link's target, and no link is swapped in.
TEST(SplitFolder, AFolderSwappedForALinkWhileItIsWrittenLeadsNowhere) {
  for (const auto& [reSplit, order] :
       {std::pair{false, SplitOrder::FirstToLast}, std::pair{true, SplitOrder::FirstToLast},
        std::pair{false, SplitOrder::LastToFirst}}) {
    test::TempDir dir;
    writeBytes(dir.path() / "cat.gif", twoFrameGif('1'));
    fs::create_directory(dir.path() / "out");
    if (reSplit) {
      ASSERT_EQ(splitInto(dir.path() / "cat.gif", dir.path() / "out"), "Split-cat.gif");
    }
    const Victim victim(dir.path() / "victim", "");
    EncoderPool pool(1);
    GifSplit split((dir.path() / "cat.gif").string(), (dir.path() / "out").string(), pool, order);
    std::string written = "Split-cat.gif";
    for (const std::string& name : namesIn(dir.path() / "out"))
      if (name.rfind(".tindrel-new-", 0) == 0)
        written = name;
    ASSERT_EQ(written != "Split-cat.gif", reSplit) << "a re-split is written beside";
    fs::rename(dir.path() / "out" / written, dir.path() / "out/moved");
    fs::create_directory_symlink(victim.folder, dir.path() / "out" / written);
    while (!split.done())
      split.step();
    const GifSplitSummary summary = split.finish();
    EXPECT_EQ(victim.now(), victim.files) << reSplit;
    EXPECT_EQ(summary.result.ok(), !reSplit) << summary.result.reason();
    EXPECT_TRUE(fs::exists(dir.path() / "out/moved/1.png") || reSplit);
    EXPECT_EQ(fs::is_symlink(dir.path() / "out/Split-cat.gif"), !reSplit) << "none swapped in";
  }
}

// Splits dir/cat.gif into dir/out in a child process ended after kill point `step`
// (SplitFolder::TestSeam): 0 when it ran through, SplitFolder::kSeamExit when it was ended.
int splitKilledAt(const test::TempDir& dir, bool refuseExchange, int step) {
  return test::runInChild([&] {
    SplitFolder::testSeam = {refuseExchange, step};
    EncoderPool pool(1);
    GifSplit split((dir.path() / "cat.gif").string(), (dir.path() / "out").string(), pool,
                   SplitOrder::FirstToLast);
    while (!split.done())
      split.step();
    return split.finish().result.ok();
  });
}

// Taking the old split's place, by one exchange of the folders or, where the file system refuses
// that, file by file: a kill after any step leaves the folder there (the old split, the new one,
// or an interrupted one that names its source), the next run finishes or cleans it, and nothing
// is left beside. The user's own file stays throughout.
TEST(SplitFolder, AKillAtAnyStepOfAReSplitLeavesWhatTheNextRunFinishes) {
  for (const bool refuseExchange : {false, true}) {
    bool ranThrough = false;
    for (int step = 1; !ranThrough && step < 20; ++step) {
      const std::string what = std::string(refuseExchange ? "file by file" : "exchange") +
                               ", step " + std::to_string(step);
      test::TempDir dir;
      const fs::path folder = completeSplitWithUserFile(dir);
      const int status = splitKilledAt(dir, refuseExchange, step);
      ranThrough = status == 0;
      ASSERT_TRUE(ranThrough || status == SplitFolder::kSeamExit) << what << ": " << status;
      EXPECT_TRUE(fs::is_directory(folder)) << what;
      if (!ranThrough) {
        EXPECT_EQ(splitInto(dir.path() / "cat.gif", dir.path() / "out"), "Split-cat.gif") << what;
      }
      EXPECT_EQ(namesIn(dir.path() / "out"), std::set<std::string>{"Split-cat.gif"}) << what;
      EXPECT_EQ(namesIn(folder),
                (std::set<std::string>{"0.png", "1.png", "frames.json", "notes.txt"}))
          << what;
      EXPECT_NE(readText(folder / "0.png"), "old frame 0") << what;
      EXPECT_EQ(readText(folder / "notes.txt"), "the user's") << what;
      EXPECT_TRUE(readFramesRecord(folder)) << what;
    }
    EXPECT_TRUE(ranThrough);
  }
}

// A first split's marker becomes its record (the record's tail written, then its head, then the
// rename): a kill after either write leaves a folder with no frames.json that the next run
// finishes in place, whether the marker still names the source or already holds the record.
TEST(SplitFolder, AKillWhileTheMarkerBecomesTheRecordLeavesWhatTheNextRunFinishes) {
  int kills = 0;
  bool ranThrough = false;
  for (int step = 1; !ranThrough && step < 5; ++step) {
    const std::string what = "step " + std::to_string(step);
    test::TempDir dir;
    writeBytes(dir.path() / "cat.gif", twoFrameGif('1'));
    fs::create_directory(dir.path() / "out");
    const fs::path folder = dir.path() / "out/Split-cat.gif";
    const int status = splitKilledAt(dir, false, step);
    ranThrough = status == 0;
    ASSERT_TRUE(ranThrough || status == SplitFolder::kSeamExit) << what << ": " << status;
    if (!ranThrough) {
      ++kills;
      EXPECT_FALSE(fs::exists(folder / "frames.json")) << what;
      EXPECT_TRUE(fs::exists(folder / SplitFolder::kMarkerName)) << what;
      EXPECT_EQ(splitInto(dir.path() / "cat.gif", dir.path() / "out"), "Split-cat.gif") << what;
    }
    EXPECT_EQ(namesIn(dir.path() / "out"), std::set<std::string>{"Split-cat.gif"}) << what;
    EXPECT_EQ(namesIn(folder), (std::set<std::string>{"0.png", "1.png", "frames.json"})) << what;
    EXPECT_TRUE(readFramesRecord(folder.string())) << what;
  }
  EXPECT_TRUE(ranThrough);
  EXPECT_EQ(kills, 2);
}

// A frame path of the longest legal length is written: nothing the split keeps in its folder (the
// marker, the record, temporary files) needs a longer path than the frames' own.
TEST(SplitFolder, FramePathsOfTheLongestLegalLengthAreWritten) {
  test::TempDir dir;
  writeBytes(dir.path() / "cat.gif", twoFrameGif('1'));
  constexpr std::size_t kLongestPath = 4095;  // PATH_MAX less its terminating zero
  const std::string frameTail = "/Split-cat.gif/0.png";
  std::string destination = dir.path().string();
  while (destination.size() + frameTail.size() < kLongestPath) {
    const std::size_t left = kLongestPath - frameTail.size() - destination.size();
    std::size_t part = std::min<std::size_t>(left - 1, 200);
    if (left - (part + 1) == 1)  // a lone byte left could not be a folder of its own
      --part;
    destination += "/" + std::string(part, 'd');
  }
  ASSERT_EQ(destination.size() + frameTail.size(), kLongestPath);
  fs::create_directories(destination);

  EXPECT_EQ(splitInto(dir.path() / "cat.gif", destination), "Split-cat.gif");
  EXPECT_EQ(namesIn(destination + "/Split-cat.gif"),
            (std::set<std::string>{"0.png", "1.png", "frames.json"}));
}

// A split stopped before it wrote a file leaves no folder behind.
TEST(SplitFolder, ASplitStoppedBeforeItsFirstFileLeavesNoFolder) {
  test::TempDir dir;
  writeBytes(dir.path() / "cat.gif", twoFrameGif('1'));
  fs::create_directory(dir.path() / "out");
  {
    EncoderPool pool(1);
    GifSplit split((dir.path() / "cat.gif").string(), (dir.path() / "out").string(), pool,
                   SplitOrder::FirstToLast);
    split.cancel();
    ASSERT_EQ(split.finish().result.kind(), ErrorKind::Cancelled);
  }
  EXPECT_EQ(namesIn(dir.path() / "out"), std::set<std::string>{});
}

}  // namespace
}  // namespace tindrel
