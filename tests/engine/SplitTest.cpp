/*
 * Splits small generated GIFs into PNG files and checks the folders, summaries and events that
 * come out, at three levels: chosen frames through FrameWriter, one GIF through GifSplit, a list
 * of GIFs through SplitRun. The tests call step() until done() and then finish(), or finish()
 * directly, with an EncoderPool declared before the object that uses it. Written files are
 * compared with a second, independent opening of the same GIF, so pixels and file names are
 * checked together. Where timing or failures matter, the pool gets a save function that counts,
 * delays or refuses jobs. The waits in those functions are bounded, so a wrong order ends in a
 * failed expectation instead of a hang.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/png/PngWriter.h"
#include "engine/record/FramesRecord.h"
#include "engine/record/RecordReading.h"
#include "engine/record/RecordWriting.h"
#include "engine/record/SplitDescription.h"
#include "engine/split/GifSplit.h"
#include "engine/write/EncodeJob.h"
#include "support/GifBuilder.h"
#include "support/PngRead.h"
#include "support/TempDir.h"
#include "tindrel/EncoderPool.h"
#include "tindrel/FrameImage.h"
#include "tindrel/FrameWriter.h"
#include "tindrel/SplitRun.h"

namespace tindrel {
namespace {

namespace fs = std::filesystem;

// Three frames that all differ, so a frame saved under another's name shows: a full first
// frame, a kept patch, and a patch with transparent pixels over it.
std::vector<std::uint8_t> threeFrameGif() {
  // Turns the two green pixels of the middle row blue; disposal 1 leaves them on the canvas for
  // the next frame.
  test::BuiltFrame patch = test::frameFromRows(1, 1, {"33"});
  patch.control = true;
  patch.disposal = 1;
  // With index 0 transparent, the top left pixel keeps the red of the first frame and the pixel at
  // (1, 1) the blue of the patch. Had the patch been lost on the way, green would show there
  // instead.
  test::BuiltFrame holed = test::frameFromRows(0, 0, {"02", "30"});
  holed.control = true;
  holed.transparentIndex = 0;
  return test::GifBuilder(4, 3)
      .globalPalette({{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}})
      .frame(test::frameFromRows(0, 0, {"1111", "1221", "1111"}))
      .frame(patch)
      .frame(holed)
      .build();
}

// Creates the parent folders first, so a test can name a path such as a/cat.gif straight away, and
// returns the path so that the call can initialise a variable.
std::string writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  // The stream is a temporary: it is flushed and closed at the end of this statement, so the bytes
  // can be read back as soon as the function returns.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return path;
}

// Leaves out the marker a stopped split keeps naming its GIF (see SplitFolder).
std::set<std::string> filesIn(const std::string& folder) {
  // A set, because directory_iterator gives entries in no particular order. Subfolders are listed
  // by name too, so an unexpected one also breaks a comparison.
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename() != SplitFolder::kMarkerName)
      names.insert(entry.path().filename().string());
  return names;
}

// Every file folder/<i>.png equals frame i of the GIF, as an independent open of it composes it;
// a split's folder also holds its record, a bare FrameWriter's does not.
enum class Record { Expected, None };
void expectFramesWritten(const std::string& gif,
                         const std::string& folder,
                         Record record = Record::Expected) {
  // Opened afresh here, so the expected pixels do not come from the object that did the splitting.
  FrameImage image = FrameImage::open(gif);
  // Without this check an unreadable GIF would lead to an expectation of no frames at all. An
  // ASSERT in a helper ends the helper, not the test that called it.
  ASSERT_GT(image.frameCount(), 0u) << image.loadResult().reason();
  std::set<std::string> expectedNames;
  for (std::size_t i = 0; i < image.frameCount(); ++i) {
    expectedNames.insert(std::to_string(i) + ".png");
    // activeFrame() below is compared as frame i, so the selection has to come before it.
    image.selectActiveFrame(i);
    std::string error;
    const RgbaImage png = test::readPngFile(folder + "/" + std::to_string(i) + ".png", &error);
    ASSERT_TRUE(error.empty()) << "frame " << i << ": " << error;
    EXPECT_EQ(test::compareRgba(image.activeFrame(), png), "") << "frame " << i;
  }
  if (record == Record::None) {
    EXPECT_EQ(filesIn(folder), expectedNames) << "one file per frame, no temporary file";
    return;
  }
  expectedNames.insert(FramesRecord::kFileName);
  EXPECT_EQ(filesIn(folder), expectedNames)
      << "one file per frame and the record, no temporary file, no marker";
  // The expected record is built from the GIF and its bare file name, so the folder the GIF lies
  // in plays no part in the comparison.
  EXPECT_EQ(readFramesRecord(folder), describeSplit(image, fs::path(gif).filename().string()));
}

// Steps the split until nothing is left to do, then collects its summary; a split that is done
// already is simply finished.
GifSplitSummary splitToEnd(GifSplit& split) {
  while (!split.done())
    split.step();
  return split.finish();
}

struct SplitCase {
  SplitOrder order;
  unsigned workers;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of SplitCase; otherwise a failing case would be printed as raw bytes.
void PrintTo(const SplitCase& c, std::ostream* out) {
  *out << (c.order == SplitOrder::LastToFirst ? "last to first" : "first to last") << ", "
       << c.workers << " workers";
}

// The parameterised tests are registered as OrdersAndWorkers/SplitOfOneGif, so the plain tests of
// the same name further down form a separate suite and take no parameter.
class SplitOfOneGif : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitOfOneGif, WritesEveryFrameUnderItsIndex) {
  test::TempDir dir;
  // The GIF lies in a subfolder while the destination is the temporary folder itself, which shows
  // that the split goes to the destination and not beside its source.
  const std::string gif = writeFile(dir / "in/cat.gif", threeFrameGif());
  EncoderPool pool(GetParam().workers);
  GifSplit split(gif, dir.path().string(), pool, GetParam().order);
  // The count has to be known before the first step.
  EXPECT_EQ(split.frameCount(), 3u);

  const GifSplitSummary summary = splitToEnd(split);
  EXPECT_TRUE(summary.result.ok()) << summary.failurePath << ": " << summary.result.reason();
  EXPECT_EQ(summary.frames.written, 3u);
  EXPECT_EQ(summary.frames.failed, 0u);
  expectFramesWritten(gif, dir / "Split-cat.gif");
}

INSTANTIATE_TEST_SUITE_P(OrdersAndWorkers,
                         SplitOfOneGif,
                         testing::Values(SplitCase{SplitOrder::LastToFirst, 1},
                                         SplitCase{SplitOrder::LastToFirst, 3},
                                         SplitCase{SplitOrder::FirstToLast, 2}),
                         [](const testing::TestParamInfo<SplitCase>& tested) {
                           // Test names may hold only letters, digits and underscores, so the text
                           // of PrintTo, with its spaces and comma, cannot serve here. The second
                           // case becomes LastToFirstWith3Workers.
                           return std::string(tested.param.order == SplitOrder::LastToFirst
                                                  ? "LastToFirst"
                                                  : "FirstToLast") +
                                  "With" + std::to_string(tested.param.workers) + "Workers";
                         });

// A complete split of the same GIF is re-split in place; what a split of it must not inherit goes.
TEST(SplitOfOneGif, ResplitsItsOwnFolderInPlace) {
  test::TempDir dir;
  const std::string gif = writeFile(dir / "cat.gif", threeFrameGif());
  EncoderPool pool(2);
  GifSplit first(gif, dir.path().string(), pool, SplitOrder::LastToFirst);
  // The rest only makes sense over a complete split, so a failure here ends the test.
  ASSERT_TRUE(splitToEnd(first).result.ok());
  // Four leftovers with different fates: 0.png must be overwritten, 7.png is beyond the last
  // index, 2, and must go, the .tmp file must go as well, and notes.txt must be left alone.
  writeFile(dir / "Split-cat.gif/0.png", {'o', 'l', 'd'});
  writeFile(dir / "Split-cat.gif/7.png", {'o', 'l', 'd'});
  writeFile(dir / "Split-cat.gif/.tindrel-0123456789abcdef.tmp", {'o', 'l', 'd'});
  writeFile(dir / "Split-cat.gif/notes.txt", {'m', 'i', 'n', 'e'});

  // Same GIF and same destination while the folder exists: the folder name must come out without a
  // number.
  GifSplit again(gif, dir.path().string(), pool, SplitOrder::LastToFirst);
  EXPECT_EQ(again.folder(), dir / "Split-cat.gif");
  EXPECT_TRUE(splitToEnd(again).result.ok());
  // Taken away by the test because expectFramesWritten compares the exact set of names.
  fs::remove(dir / "Split-cat.gif/notes.txt");  // the user's own file stays
  expectFramesWritten(gif, dir / "Split-cat.gif");
}

// Frames of another GIF, or frames nobody vouches for, are never written over.
TEST(SplitOfOneGif, TakesTheNextFreeNameBesideAFolderItMayNotUse) {
  // Each case fills Split-cat.gif with something the split must not touch and expects the frames
  // in a numbered folder beside it.
  struct Case {
    const char* name;
    std::vector<std::string> files;  // in Split-cat.gif before the split
  };
  const std::vector<Case> cases = {
      {"frames_without_a_record", {"0.png"}},
      {"another_gifs_split", {"0.png", FramesRecord::kFileName}},
      {"a_file_of_the_user", {"notes.txt"}},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    const std::string gif = writeFile(dir / "cat.gif", threeFrameGif());
    for (const std::string& name : c.files)
      writeFile(dir / ("Split-cat.gif/" + name), {'x'});
    // True only for the case that lists the record's file. Its one-byte content is replaced by a
    // well-formed record, so that the folder is refused for naming another GIF and not for being
    // unreadable.
    if (fs::exists(dir / "Split-cat.gif/frames.json")) {
      FramesRecord other = describeSplit(FrameImage::open(gif), "cat.gif");
      // A single flipped bit makes the hash differ while the name, the size and the frames still
      // agree, so the hash alone has to tell the two GIFs apart.
      other.sourceSha256[0] ^= 1;
      ASSERT_TRUE(writeFramesRecord(dir / "Split-cat.gif", other));
    }
    // A plain file also takes a name: (2) is occupied although it is no folder, which makes (3)
    // the first free one.
    writeFile(dir / "Split-cat.gif (2)", {'a', ' ', 'f', 'i', 'l', 'e'});
    EncoderPool pool(2);
    GifSplit split(gif, dir.path().string(), pool, SplitOrder::LastToFirst);
    EXPECT_TRUE(splitToEnd(split).result.ok()) << c.name;
    EXPECT_EQ(split.folder(), dir / "Split-cat.gif (3)") << c.name;
    expectFramesWritten(gif, dir / "Split-cat.gif (3)");
    // The comparison is by name: nothing added and nothing removed.
    std::set<std::string> before(c.files.begin(), c.files.end());
    EXPECT_EQ(filesIn(dir / "Split-cat.gif"), before) << c.name << ": left as it was";
  }
}

// What goes wrong, where it is reported, and how much still gets written.
struct FailureCase {
  const char* name;
  // A plain function pointer, which the lambdas below convert to because they capture nothing;
  // what they need comes in through dir.
  void (*arrange)(const test::TempDir& dir);  // after cat.gif is written
  ErrorKind kind;
  // Only the beginning is compared, so the reason may go on with details.
  const char* reasonStart;
  const char* failurePath;  // relative to the temporary folder
  // Frames that still reach the disk despite the failure.
  std::size_t written;
};

void PrintTo(const FailureCase& c, std::ostream* out) {
  *out << c.name;
}

class SplitFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(SplitFailure, IsReportedWithPathAndReasonNeverAsSuccess) {
  const FailureCase& c = GetParam();
  test::TempDir dir;
  const std::string gif = writeFile(dir / "cat.gif", threeFrameGif());
  // Has to run before the split is constructed, since it may replace the GIF or occupy the
  // destination.
  c.arrange(dir);
  EncoderPool pool(2);
  GifSplit split(gif, dir / "out", pool, SplitOrder::LastToFirst);
  const GifSplitSummary summary = splitToEnd(split);

  EXPECT_FALSE(summary.result.ok());
  EXPECT_EQ(summary.result.kind(), c.kind);
  // rfind with position 0 looks at the very start only, so a result of 0 means that the reason
  // begins with the given text.
  EXPECT_EQ(summary.result.reason().rfind(c.reasonStart, 0), 0u) << summary.result.reason();
  EXPECT_EQ(summary.failurePath, dir / c.failurePath);
  EXPECT_EQ(summary.frames.written, c.written);
}

INSTANTIATE_TEST_SUITE_P(
    Cases,
    SplitFailure,
    testing::Values(FailureCase{"NotAGif",
                                [](const test::TempDir& dir) {
                                  // Overwrites the good GIF with its first three letters, too
                                  // little to be read as an image.
                                  writeFile(dir / "cat.gif", {'G', 'I', 'F'});
                                },
                                ErrorKind::NotAnImage, "not a readable image", "cat.gif", 0},
                    FailureCase{"FileWhereTheDestinationGoes",
                                [](const test::TempDir& dir) { writeFile(dir / "out", {'x'}); },
                                ErrorKind::WriteFailed, "folder not writable", "out/Split-cat.gif",
                                0},
                    FailureCase{"FolderInTheWayOfOneFrameOfAnEarlierSplit",
                                [](const test::TempDir& dir) {
                                  // An earlier split of it that was stopped (its marker names
                                  // the GIF), so that it is redone in place.
                                  const FramesRecord source =
                                      describeSplit(FrameImage::open(dir / "cat.gif"), "cat.gif");
                                  // A folder with something in it takes the name 1.png, so the
                                  // file cannot get that name. Frames 0 and 2 are still saved,
                                  // hence the 2 in this case.
                                  fs::create_directories(dir / "out/Split-cat.gif/1.png/keep");
                                  // Comes after create_directories, because a stream does not
                                  // create missing folders. The size and hash are taken from the
                                  // real cat.gif, so the marker matches the GIF about to be split.
                                  std::ofstream(dir / "out/Split-cat.gif/.tindrel-split")
                                      << source.sourceBytes << ' ' << source.sourceSha256 << '\n';
                                },
                                ErrorKind::WriteFailed, "file not writable",
                                "out/Split-cat.gif/1.png", 2}),
    [](const testing::TestParamInfo<FailureCase>& tested) {
      return std::string(tested.param.name);
    });

// Steps until `file` exists (at most 100 steps): last to first, frames are encoded walking
// forward and written only once the walk has passed the last one.
template <class Split>
void stepUntilWritten(Split& split, const std::string& file) {
  // The limit turns a file that never appears into a failure instead of an endless loop. Serves
  // GifSplit and SplitRun alike, as it needs nothing but step().
  for (int i = 0; i < 100 && !fs::exists(file); ++i)
    split.step();
  ASSERT_TRUE(fs::exists(file));
}

TEST(SplitCancel, StopsWritingAndKeepsTheFilesWritten) {
  test::TempDir dir;
  const std::string gif = writeFile(dir / "cat.gif", threeFrameGif());
  EncoderPool pool(2);
  GifSplit split(gif, dir.path().string(), pool, SplitOrder::LastToFirst);
  // Last to first, 2.png is the first file to appear, so the cancel falls while frames 1 and 0 are
  // still unwritten.
  stepUntilWritten(split, dir / "Split-cat.gif/2.png");
  split.cancel();
  EXPECT_TRUE(split.done());
  // finish() is still called after a cancel: it delivers the summary of what was written until
  // then.
  const GifSplitSummary summary = split.finish();

  EXPECT_EQ(summary.result.kind(), ErrorKind::Cancelled);
  EXPECT_TRUE(summary.frames.cancelled);
  EXPECT_EQ(summary.frames.written, 1u);
  // The set has no record in it either, so a stopped split does not pass for a complete one.
  EXPECT_EQ(filesIn(dir / "Split-cat.gif"), std::set<std::string>{"2.png"});
}

TEST(FrameWriter, WritesChosenFramesToChosenNames) {
  test::TempDir dir;
  const FrameImage image = FrameImage::fromBytes(threeFrameGif());
  EncoderPool pool(2);
  // The order is neither ascending nor descending, one name has spaces at its ends, and frame 5
  // does not exist in a GIF of three frames. The bad target must fail by itself without stopping
  // the other two.
  FrameWriter writer(image.file(),
                     {{2, dir / " 3 .png"}, {0, dir / "first.png"}, {5, dir / "6.png"}}, pool);
  while (!writer.done())
    writer.step();
  const WriteSummary summary = writer.finish();
  const WriteProgress progress = writer.takeProgress();

  EXPECT_EQ(summary.written, 2u);
  EXPECT_EQ(summary.failed, 1u);
  EXPECT_LT(summary.written, summary.total);
  ASSERT_EQ(progress.newFailures.size(), 1u);
  EXPECT_EQ(progress.newFailures[0].path, dir / "6.png") << "no frame 5: nothing else saved there";
  // Failed targets count as finished too: two written and one failed make 3.
  EXPECT_EQ(progress.finished, 3u);
  EXPECT_FALSE(fs::exists(dir / "6.png"));

  FrameImage expected = FrameImage::fromBytes(threeFrameGif());
  expected.selectActiveFrame(2);
  EXPECT_EQ(test::compareRgba(expected.activeFrame(), test::readPngFile(dir / " 3 .png")), "");
  expected.selectActiveFrame(0);
  EXPECT_EQ(test::compareRgba(expected.activeFrame(), test::readPngFile(dir / "first.png")), "");
}

// Twelve frames that each depend on the ones before: a patch moving over kept pixels, every
// third frame restoring the background.
std::vector<std::uint8_t> twelveFrameGif() {
  test::GifBuilder gif(6, 4);
  gif.globalPalette({{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}});
  gif.frame(test::frameFromRows(0, 0, {"111111", "122221", "133331", "111111"}));
  // The offsets keep each two-pixel patch inside the 6 x 4 canvas: x is at most 4 and y at most 2.
  // For example, i = 7 puts "23" at (2, 1) and keeps it, while i = 6 puts "32" at (1, 0) and has
  // it cleared to the background afterwards.
  for (std::uint16_t i = 1; i < 12; ++i) {
    test::BuiltFrame patch = test::frameFromRows(i % 5, i % 3, {i % 2 ? "23" : "32"});
    patch.control = true;
    patch.disposal = i % 3 == 0 ? 2 : 1;
    gif.frame(patch);
  }
  return gif.build();
}

// Last to first with encoded files held: however small the memory budget (one file, a few, all
// of them), every file is right, they appear last to first and the files set aside on disk
// never show in the folder.
TEST(FrameWriter, DescendingTargetsAreWrittenInOrderWithinTheHeldBudget) {
  // No PNG fits into 1 byte, which is the tightest case; 400 bytes lie in between, and the last
  // value is the writer's own constant.
  for (const std::size_t budget : {std::size_t(1), std::size_t(400), FrameWriter::kHeldPngBytes}) {
    test::TempDir dir;
    const std::string gif = writeFile(dir / "in.gif", twelveFrameGif());
    const FrameImage image = FrameImage::open(gif);
    std::vector<FrameTarget> targets;
    // Testing before decrementing runs i from 11 down to 0; a condition such as i >= 0 would
    // always hold for an unsigned type.
    for (std::size_t i = 12; i-- > 0;)
      targets.push_back({i, dir / ("out/" + std::to_string(i) + ".png")});
    // The folder has to exist before the loop, which lists it after each step, even when nothing
    // is written yet.
    fs::create_directories(dir / "out");
    EncoderPool pool(2);
    FrameWriter writer(image.file(), targets, pool, budget);
    while (!writer.done()) {
      writer.step();
      const std::set<std::string> written = filesIn(dir / "out");
      std::set<std::string> lastOnes;
      // With n files present they must be the n highest indices: three files mean 9, 10 and 11.
      // Should there be more than 12, the unsigned subtraction wraps, the loop adds nothing and
      // the comparison fails.
      for (std::size_t i = 12 - written.size(); i < 12; ++i)
        lastOnes.insert(std::to_string(i) + ".png");
      ASSERT_EQ(written, lastOnes) << "budget " << budget;
    }
    const WriteSummary summary = writer.finish();
    EXPECT_EQ(summary.written, summary.total) << "budget " << budget;
    expectFramesWritten(gif, dir / "out", Record::None);
  }
}

// Files that do not fit in memory wait on disk: no frame is encoded twice.
TEST(FrameWriter, DescendingTargetsBeyondTheBudgetAreEncodedOnce) {
  constexpr std::size_t kFrames = 60;
  test::TempDir dir;
  const std::string gif = writeFile(dir / "in.gif", test::noiseGif(64, int(kFrames)));
  const FrameImage image = FrameImage::open(gif);
  std::vector<FrameTarget> targets;
  for (std::size_t i = kFrames; i-- > 0;)
    targets.push_back({i, dir / ("out/" + std::to_string(i) + ".png")});
  fs::create_directories(dir / "out");
  // The size of one encoded frame serves as the measure for the budget below.
  const std::size_t pngBytes = encodePng(*image.activeFrameIndexed()).size();

  // Atomic because the pool's threads count at the same time, and declared before the pool so that
  // it outlives the function that refers to it.
  std::atomic<std::size_t> encoded{0};
  EncoderPool pool(2, [&](const EncodeJob& job) {
    ++encoded;
    return saveJobFile(job);
  });
  // Room for about 20 of the 60 files, so the larger part cannot be held in memory while the walk
  // goes forward.
  FrameWriter writer(image.file(), targets, pool, pngBytes * kFrames / 3);
  while (!writer.done())
    writer.step();
  const WriteSummary summary = writer.finish();
  EXPECT_EQ(summary.written, summary.total);
  expectFramesWritten(gif, dir / "out", Record::None);
  // Fewer would mean a frame saved without passing through the pool's function, more would mean a
  // frame encoded again.
  EXPECT_EQ(encoded.load(), kFrames);
}

TEST(FrameWriter, ReportsTheFirstFailureInWalkOrderWhateverFinishesFirst) {
  const FrameImage image = FrameImage::fromBytes(threeFrameGif());
  // Every save fails; the first frame walked holds its worker until the others are done.
  std::atomic<int> othersDone{0};
  // Two workers are needed: one sits on frame 2 while the other gets through frames 0 and 1. With
  // a single worker the wait would just run out.
  EncoderPool pool(2, [&](const EncodeJob& job) {
    if (job.frameIndex == 2) {
      for (int i = 0; i < 2000 && othersDone < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } else {
      ++othersDone;
    }
    return Result::failure(ErrorKind::WriteFailed, "no room");
  });
  // The paths are relative, but nothing lands there, as the save function returns a failure
  // without writing.
  FrameWriter writer(image.file(), {{2, "c.png"}, {0, "a.png"}, {1, "b.png"}}, pool);
  while (!writer.done())
    writer.step();
  const WriteSummary summary = writer.finish();

  // Checks the premise: if the wait had run out, the result below would prove nothing about the
  // order of finishing.
  EXPECT_EQ(othersDone, 2) << "the later frames should have finished first";
  EXPECT_EQ(summary.failed, 3u);
  ASSERT_TRUE(summary.firstFailure);
  // Frame 2 fails last in time but is first in the list of targets, so its path is the one to
  // report.
  EXPECT_EQ(summary.firstFailure->path, "c.png");
}

// A compact transcript of a run's events, frame counters reduced to the last one per GIF.
std::vector<std::string> transcript(SplitRun& run, const std::string& root) {
  std::vector<std::string> lines;
  // Cuts the root and the separator after it, so paths must lie under root: with root /tmp/t,
  // /tmp/t/a/cat.gif becomes a/cat.gif.
  const auto local = [&root](const std::string& path) { return path.substr(root.size() + 1); };
  while (!run.done()) {
    run.step();
    // Events are taken after each step, so the lines keep the order in which the run handed them
    // on.
    for (const SplitEvent& event : run.takeEvents()) {
      if (auto* missing = std::get_if<GifMissing>(&event)) {
        lines.push_back("missing " + std::to_string(missing->position) + "/" +
                        std::to_string(missing->count) + " " + local(missing->gifPath));
      } else if (auto* started = std::get_if<GifStarted>(&event)) {
        // The number counts the GIFs started, the position is the place in the list: 2(3)/5 is the
        // second GIF started and the third of five, one having been missing.
        lines.push_back("started " + std::to_string(started->number) + "(" +
                        std::to_string(started->position) + ")/" + std::to_string(started->count) +
                        " " + local(started->gifPath) + " -> " + local(started->folder) + ", " +
                        std::to_string(started->frameCount) + " frames");
      } else if (auto* finished = std::get_if<GifFinished>(&event)) {
        const GifSplitSummary& s = finished->summary;
        // Twenty characters hold exactly "not a readable image" and leave out whatever follows it.
        lines.push_back(s.result ? "written " + std::to_string(s.frames.written)
                                 : "failed: " + s.result.reason().substr(0, 20));
      } else if (auto* progress = std::get_if<FramesFinished>(&event)) {
        const std::string counter = std::to_string(progress->finished) + "/" +
                                    std::to_string(progress->frameCount) + "Frame";
        // Replaces the previous counter, so 1/3, 2/3 and 3/3 leave a single line for 3/3. back()
        // needs a line to exist, which holds because a GIF's started line comes before its
        // counters.
        if (lines.back().rfind("frames ", 0) == 0)
          lines.pop_back();
        lines.push_back("frames " + counter);
      }
    }
  }
  return lines;
}

TEST(SplitRun, NumbersGifsAndKeepsSameNamesApart) {
  test::TempDir dir;
  const std::string root = dir.path().string();
  writeFile(dir / "a/cat.gif", threeFrameGif());
  writeFile(dir / "b/cat.gif", test::GifBuilder(1, 1)
                                   .globalPalette({{0, 0, 0}})
                                   .frame(test::frameFromRows(0, 0, {"0"}))
                                   .build());
  writeFile(dir / "c/dog.gif", {'n', 'o'});
  fs::create_directory(dir / "out");
  EncoderPool pool(2);
  // One list with a GIF given twice, a missing path, a second cat.gif with other content and a
  // file that is no image.
  SplitRun run({dir / "a/cat.gif", dir / "missing.gif", dir / "b/cat.gif", dir / "c/dog.gif",
                dir / "a/cat.gif"},
               dir / "out", pool);

  // The missing file uses up position 2 but no number. The second cat.gif goes to (2), while the
  // repeated a/cat.gif returns to its own folder instead of taking (3).
  EXPECT_EQ(
      transcript(run, root),
      (std::vector<std::string>{
          "started 1(1)/5 a/cat.gif -> out/Split-cat.gif, 3 frames", "frames 3/3Frame", "written 3",
          "missing 2/5 missing.gif", "started 2(3)/5 b/cat.gif -> out/Split-cat.gif (2), 1 frames",
          "frames 1/1Frame", "written 1", "started 3(4)/5 c/dog.gif -> out/Split-dog.gif, 0 frames",
          "failed: not a readable image", "started 4(5)/5 a/cat.gif -> out/Split-cat.gif, 3 frames",
          "frames 3/3Frame", "written 3"}));
  const SplitRunSummary summary = run.finish();
  // Counts splits, not folders: a/cat.gif is complete twice in one folder, b/cat.gif once.
  EXPECT_EQ(summary.complete, 3u);
  EXPECT_EQ(summary.missing, 1u);
  EXPECT_EQ(summary.failed, 1u);
  EXPECT_FALSE(summary.allWritten());
  ASSERT_TRUE(summary.firstFailure);
  // The missing GIF comes earlier in the list but is counted separately and is not the first
  // failure.
  EXPECT_EQ(summary.firstFailure->gifPath, dir / "c/dog.gif");
  EXPECT_FALSE(fs::exists(dir / "out/Split-dog.gif")) << "no folder for a file that is no image";
  expectFramesWritten(dir / "b/cat.gif", dir / "out/Split-cat.gif (2)");
}

TEST(SplitRun, CancelEndsTheCurrentGifAndStartsNoOther) {
  test::TempDir dir;
  writeFile(dir / "a.gif", threeFrameGif());
  writeFile(dir / "b.gif", threeFrameGif());
  EncoderPool pool(1);
  SplitRun run({dir / "a.gif", dir / "b.gif"}, dir.path().string(), pool);
  stepUntilWritten(run, dir / "Split-a.gif/2.png");
  run.cancel();
  const SplitRunSummary summary = run.finish();

  EXPECT_TRUE(summary.cancelled);
  EXPECT_EQ(summary.complete, 0u);
  // The interrupted GIF counts as failed; b.gif was not started and appears in no count.
  EXPECT_EQ(summary.failed, 1u);
  EXPECT_EQ(filesIn(dir / "Split-a.gif"), std::set<std::string>{"2.png"});
  EXPECT_FALSE(fs::exists(dir / "Split-b.gif"));
}

// Several GIFs at once hand on the same events in the same order as one after another, and
// write the same folders: numbers, missing files, files that are no image, names taken in list
// order (cat, cat (2), cat (3)), a GIF re-split over its own complete split.
TEST(SplitRun, SideBySideGivesTheEventsAndFoldersOfOneAtATime) {
  test::TempDir dir;
  const std::string root = dir.path().string();
  std::vector<std::string> gifs;
  for (int i = 0; i < 12; ++i) {
    // The twelve GIFs are spread over six folders: 0 is a/0.gif, 7 is b/7.gif and 11 is f/11.gif.
    const std::string name = std::string(1, char('a' + i % 6)) + "/" + std::to_string(i) + ".gif";
    gifs.push_back(writeFile(dir / name, threeFrameGif()));
  }
  writeFile(dir / "x/cat.gif", threeFrameGif());
  writeFile(dir / "y/cat.gif", test::GifBuilder(1, 1)
                                   .globalPalette({{0, 0, 0}})
                                   .frame(test::frameFromRows(0, 0, {"0"}))
                                   .build());
  writeFile(dir / "z/cat.gif", test::GifBuilder(2, 1)
                                   .globalPalette({{0, 0, 0}, {255, 255, 255}})
                                   .frame(test::frameFromRows(0, 0, {"01"}))
                                   .build());
  writeFile(dir / "c/dog.gif", {'n', 'o'});
  // Each insertion at place 3 pushes the earlier ones back, so they end up reversed: x/cat, z/cat,
  // c/dog, y/cat, missing, x/cat, then 3.gif. That is why z gets (2) and y gets (3) below.
  for (const char* more :
       {"x/cat.gif", "missing.gif", "y/cat.gif", "c/dog.gif", "z/cat.gif", "x/cat.gif"})
    gifs.insert(gifs.begin() + 3, dir / more);

  std::vector<std::vector<std::string>> transcripts;
  std::vector<SplitRunSummary> summaries;
  for (const unsigned atOnce : {1u, 4u}) {
    // Each run has a destination of its own, out1 or out4, so the second does not find the folders
    // of the first.
    const std::string out = "out" + std::to_string(atOnce);
    fs::create_directory(dir / out);
    EncoderPool pool(3);
    SplitRun run(gifs, dir / out, pool, SplitOrder::FirstToLast);
    run.setGifsAtOnce(atOnce);
    std::vector<std::string> lines = transcript(run, root);
    // Renames out1 and out4 to out, as the transcripts would otherwise differ in each started
    // line.
    for (std::string& line : lines)
      if (const std::size_t at = line.find(out); at != std::string::npos)
        line.replace(at, out.size(), "out");
    transcripts.push_back(lines);
    summaries.push_back(run.finish());
  }
  EXPECT_EQ(transcripts[1], transcripts[0]);
  // Sixteen good GIFs, the twelve plus x/cat twice, y/cat and z/cat, give 48 lines; dog adds
  // started and failed, the missing file one more: 51.
  ASSERT_EQ(transcripts[0].size(), 16 * 3 + 2 + 1u) << "started, frames, written; dog; missing";
  for (const SplitRunSummary& summary : summaries) {
    EXPECT_EQ(summary.complete, 16u);
    EXPECT_EQ(summary.missing, 1u);
    EXPECT_EQ(summary.failed, 1u);
  }
  std::set<std::string> folders[2];
  // i * 3 + 1 yields 1 and 4, the suffixes of the two destinations.
  for (int i = 0; i < 2; ++i)
    for (const auto& entry : fs::directory_iterator(dir / ("out" + std::to_string(i * 3 + 1))))
      folders[i].insert(entry.path().filename().string());
  EXPECT_EQ(folders[0], folders[1]);
  EXPECT_EQ(folders[0].count("Split-cat.gif (3)"), 1u);
  expectFramesWritten(dir / "z/cat.gif", dir / "out4/Split-cat.gif (2)");
  expectFramesWritten(dir / "y/cat.gif", dir / "out4/Split-cat.gif (3)");
  // The insertions were made near the front, so the last entry is still 11.gif.
  expectFramesWritten(gifs.back(), dir / "out4/Split-11.gif");
}

TEST(SplitRun, SideBySideCancelFinishesTheGifsStartedAndStartsNoOther) {
  test::TempDir dir;
  std::vector<std::string> gifs;
  for (int i = 0; i < 40; ++i)
    gifs.push_back(writeFile(dir / (std::to_string(i) + ".gif"), threeFrameGif()));
  // The frames of every GIF but the first two wait until the cancel: GIFs 2, 3 and 4 are then
  // in flight (or fewer, when the cancel came before a thread took the next), and no other can have
  // started; frames in flight finish, so they may be complete. Their 9 frames leave a worker for
  // the first two.
  std::atomic<bool> cancelled{false};
  EncoderPool pool(10, [&](const EncodeJob& job) {
    const bool firstTwo = job.path.find("/Split-0.gif/") != std::string::npos ||
                          job.path.find("/Split-1.gif/") != std::string::npos;
    // Gives up after 10000 rounds, so a cancel that never comes does not block the pool for good.
    for (int i = 0; i < 10000 && !firstTwo && !cancelled; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return saveJobFile(job);
  });
  SplitRun run(gifs, dir.path().string(), pool, SplitOrder::FirstToLast);
  run.setGifsAtOnce(3);
  std::size_t started = 0;
  std::size_t finished = 0;
  while (!run.done()) {
    // Two GIFs can only have finished if they are the first two, since the others are held until
    // the flag is set. The flag goes up after cancel(), so the held frames are released when the
    // run already knows that it is stopping.
    if (finished == 2 && !cancelled) {
      run.cancel();
      cancelled = true;
    }
    run.step();
    for (const SplitEvent& event : run.takeEvents()) {
      // holds_alternative yields a bool, which adds 0 or 1.
      started += std::holds_alternative<GifStarted>(event);
      finished += std::holds_alternative<GifFinished>(event);
    }
  }
  const SplitRunSummary summary = run.finish();
  EXPECT_TRUE(summary.cancelled);
  EXPECT_EQ(finished, started) << "every GIF started is reported as finished";
  EXPECT_GE(started, 2u);
  EXPECT_LE(started, 5u) << "the two finished and at most three at once";
  // A GIF that was started ends as one or the other, also when the cancel cut it short; those not
  // started count in neither.
  EXPECT_EQ(summary.complete + summary.failed, started);
  // A GIF stopped before its first file leaves no folder; one never started, none either.
  std::size_t folders = 0;
  std::size_t complete = 0;
  // The GIFs themselves lie in this folder as well; they are plain files, so they add nothing to
  // either count.
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    folders += entry.is_directory();
    complete += fs::exists(entry.path() / "frames.json");
  }
  EXPECT_LE(folders, started);
  EXPECT_EQ(complete, summary.complete);
}

// Small canvases are walked side by side; two that would hold more than the budget together
// (2048 x 1536 each: 3.1 of 4 megapixels) one after the other, as one at a time held them.
TEST(SplitRun, SideBySideKeepsBigCanvasesApart) {
  for (const bool big : {false, true}) {
    SCOPED_TRACE(big ? "big canvases" : "small canvases");
    test::TempDir dir;
    // The small canvas has 3072 pixels, so two of them are far below the budget. The frame itself
    // is a single pixel in both cases; only the canvas size differs.
    const std::uint16_t width = big ? 2048 : 64;
    const std::uint16_t height = big ? 1536 : 48;
    const std::vector<std::uint8_t> gif = test::GifBuilder(width, height)
                                              .globalPalette({{0, 0, 0}, {255, 255, 255}})
                                              .frame(test::frameFromRows(0, 0, {"1"}))
                                              .build();
    const std::string a = writeFile(dir / "a.gif", gif);
    const std::string b = writeFile(dir / "b.gif", gif);
    // The first frame to come waits for the other's: at most 5 s when they may overlap, 300 ms
    // when not.
    std::atomic<int> encoding{0};
    std::atomic<bool> overlapped{false};
    EncoderPool pool(4, [&](const EncodeJob& job) {
      // The incremented value is at least 2 only while a job of the other GIF is still inside this
      // function, as each GIF has just one frame.
      if (++encoding >= 2)
        overlapped = true;
      for (int i = 0; i < (big ? 300 : 5000) && !overlapped; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      --encoding;
      return saveJobFile(job);
    });
    SplitRun run({a, b}, dir.path().string(), pool, SplitOrder::FirstToLast);
    run.setGifsAtOnce(2);
    // finish() without any step() carries the whole run through to its end.
    EXPECT_TRUE(run.finish().allWritten());
    EXPECT_EQ(overlapped, !big);
  }
}

// While both walk, each encodes its own frames; once the first GIF is done, the last one's frames
// go to the pool's workers again, so the tail of a batch is not left to one thread.
TEST(SplitRun, SideBySideHandsTheLastWalksFramesToThePool) {
  test::TempDir dir;
  const std::string a = writeFile(dir / "a.gif", threeFrameGif());
  test::GifBuilder many(4, 3);
  many.globalPalette({{0, 0, 0}, {255, 255, 255}});
  // The top row alternates between the two colours, so neighbouring frames differ.
  for (int i = 0; i < 30; ++i)
    many.frame(test::frameFromRows(0, 0, {i % 2 ? "1111" : "0000", "0000", "1111"}));
  const std::string b = writeFile(dir / "b.gif", many.build());
  // Returns after about five seconds even if the condition is not met; the expectations at the end
  // then tell.
  const auto waitFor = [](const std::function<bool()>& condition) {
    for (int i = 0; i < 5000 && !condition(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  std::atomic<bool> bStarted{false};
  std::mutex mutex;
  std::map<std::string, std::thread::id> threadOf;  // by file written
  EncoderPool pool(3, [&](const EncodeJob& job) {
    const bool ofB = job.path.find("Split-b.gif") != std::string::npos;
    if (ofB && job.frameIndex == 0) {
      // Set before the wait: a's frames wait for this flag and b waits for the end of a, so the
      // other way round both would stand still until the time ran out.
      bStarted = true;
      // a is over: its record is in and its marker gone.
      waitFor([&] {
        return fs::exists(dir / "Split-a.gif/frames.json") &&
               !fs::exists(dir / "Split-a.gif/.tindrel-split");
      });
      // The files on disk show that a is over; the short pause leaves the run time to take note of
      // it before b's walk goes on to frame 1.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } else if (!ofB) {
      waitFor([&] { return bStarted.load(); });  // both walk at once
    }
    {
      // Several workers enter at once and a map does not allow that. The block ends before the
      // save, so files are not written one at a time.
      std::lock_guard<std::mutex> lock(mutex);
      threadOf[job.path] = std::this_thread::get_id();
    }
    return saveJobFile(job);
  });
  SplitRun run({a, b}, dir.path().string(), pool, SplitOrder::FirstToLast);
  run.setGifsAtOnce(2);
  EXPECT_TRUE(run.finish().allWritten());
  // Frame 0 was saved while both GIFs were being walked, so the thread that saved it is the one
  // walking b.
  const std::thread::id walker = threadOf.at(dir / "Split-b.gif/0.png");
  std::size_t onTheWalker = 0;
  for (int i = 1; i < 30; ++i)
    onTheWalker += threadOf.at(dir / ("Split-b.gif/" + std::to_string(i) + ".png")) == walker;
  // Frames 1 to 29 make 29, so one frame saved by another thread is enough to pass; how many move
  // over depends on scheduling.
  EXPECT_LT(onTheWalker, 29u) << "every frame of the last GIF on its walking thread";
  // The two walks ran at the same time, so they must have been on different threads.
  EXPECT_NE(threadOf.at(dir / "Split-a.gif/0.png"), walker);
}

}  // namespace
}  // namespace tindrel
