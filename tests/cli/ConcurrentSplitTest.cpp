// Two tindrel-split processes writing into one output folder at the same time: each GIF ends in a
// complete folder of its own, never mixed with another's frames.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/record/FramesRecord.h"
#include "engine/record/RecordReading.h"
#include "engine/record/SplitDescription.h"
#include "support/ChildProcess.h"
#include "support/PngRead.h"
#include "support/TempDir.h"
#include "tindrel/Engine.h"

namespace tindrel {
namespace {

namespace fs = std::filesystem;

// The frame count matters: it differs from the other GIF's 15, which lets a test tell whose folder
// it is looking at.
const std::string kLong = test::corpusDir() + "/real/gifplayer-muybridge.gif";  // 380 frames
const std::string kMuybridge = test::corpusDir() + "/real/muybridge.gif";       // 15 frames

// Lists one level only, folders included, as a set because directory order is unspecified. A
// folder that does not exist throws.
std::set<std::string> namesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

// The folder holds the record of a split of `gif` and exactly the frames it lists.
void expectCompleteSplitOf(const std::string& gif, const fs::path& folder) {
  const std::optional<FramesRecord> record = readFramesRecord(folder.string());
  // Returns from this helper only; the calling test goes on to its next check.
  ASSERT_TRUE(record) << folder << " is not complete";
  // The expected record is computed afresh from the source GIF in the test's own process. Only the
  // file name is passed, so a/x.gif and b/x.gif are both described as "x.gif" and differ by
  // content.
  EXPECT_EQ(*record, describeSplit(FrameImage::open(gif), fs::path(gif).filename().string()))
      << folder;
  std::set<std::string> expected{FramesRecord::kFileName};
  for (const FramesRecordFrame& frame : record->frames)
    expected.insert(frame.file);
  // Equality of the sets catches a missing frame as well as a leftover temporary file or a frame
  // of the other GIF.
  EXPECT_EQ(namesIn(folder), expected) << folder;
}

// Same file name, different content: the second GIF must not land in the first one's folder.
TEST(ConcurrentSplit, TwoGifsOfOneNameEndInTwoCompleteFolders) {
  test::TempDir dir;
  fs::create_directories(dir.path() / "a");
  fs::create_directories(dir.path() / "b");
  fs::copy_file(kLong, dir.path() / "a/x.gif");
  fs::copy_file(kMuybridge, dir.path() / "b/x.gif");
  test::RunningProgram first(TINDREL_SPLIT_EXE, {"-j1", "-o", "out", "a/x.gif"},
                             dir.path().string());
  test::RunningProgram second(TINDREL_SPLIT_EXE, {"-j1", "-o", "out", "b/x.gif"},
                              dir.path().string());
  // Both processes are started before either is waited for; waiting in between would run them one
  // after the other.
  const test::ProgramOutcome one = first.wait();
  const test::ProgramOutcome two = second.wait();
  EXPECT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(two.status, 0) << two.err;

  EXPECT_EQ(namesIn(dir.path() / "out"), (std::set<std::string>{"Split-x.gif", "Split-x.gif (2)"}));
  // Which process gets the plain name depends on timing, so both outcomes are accepted. If
  // Split-x.gif holds 380 frames it belongs to a/x.gif, and "(2)" to b/x.gif; otherwise the other
  // way round.
  const bool longFirst = readFramesRecord(dir / "out/Split-x.gif")->frames.size() == 380;
  expectCompleteSplitOf(dir / "a/x.gif",
                        dir.path() / (longFirst ? "out/Split-x.gif" : "out/Split-x.gif (2)"));
  expectCompleteSplitOf(dir / "b/x.gif",
                        dir.path() / (longFirst ? "out/Split-x.gif (2)" : "out/Split-x.gif"));
}

// Here both processes are given the very same file, so they must share one folder rather than make
// a "(2)".
TEST(ConcurrentSplit, OneGifTwiceEndsInOneCompleteFolder) {
  test::TempDir dir;
  fs::copy_file(kLong, dir.path() / "x.gif");
  test::RunningProgram first(TINDREL_SPLIT_EXE, {"-j1", "-o", "out", "x.gif"}, dir.path().string());
  test::RunningProgram second(TINDREL_SPLIT_EXE, {"-j1", "-o", "out", "x.gif"},
                              dir.path().string());
  const test::ProgramOutcome one = first.wait();
  const test::ProgramOutcome two = second.wait();
  EXPECT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(two.status, 0) << two.err;
  EXPECT_EQ(one.out, "x.gif: 380 frames written to out/Split-x.gif\n");
  // Both runs report the full split in the same words, whichever of them wrote the frames.
  EXPECT_EQ(two.out, one.out);

  EXPECT_EQ(namesIn(dir.path() / "out"), std::set<std::string>{"Split-x.gif"});
  expectCompleteSplitOf(dir / "x.gif", dir.path() / "out/Split-x.gif");
}

}  // namespace
}  // namespace tindrel
