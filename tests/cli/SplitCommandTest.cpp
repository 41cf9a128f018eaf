/*
 * Runs tindrel-split as a child process in a temporary folder and checks what a user would see:
 * exit status, both output streams and the files left behind. Starting a SplitProcess forks and
 * executes the program, and its wait() collects the status and the captured text; runSplit does
 * both in one step. Tests that need to act on a running split use the process object directly.
 * Written frames are checked through the folder's record and then pixel by pixel against reference
 * images or a fresh decode of the source.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/record/FramesRecord.h"
#include "engine/record/RecordReading.h"
#include "engine/split/SplitFolder.h"
#include "support/GifBuilder.h"
#include "support/PngRead.h"
#include "support/TempDir.h"
#include "tindrel/Engine.h"

namespace tindrel {
namespace {

namespace fs = std::filesystem;

const std::string kRedBlue = test::corpusDir() + "/real/animated-red-blue.gif";  // 4 frames
const std::string kMuybridge = test::corpusDir() + "/real/muybridge.gif";        // 15 frames
const std::string kLong = test::corpusDir() + "/real/gifplayer-muybridge.gif";   // 380 frames

// A file that cannot be opened gives an empty string. On POSIX systems text mode changes no bytes,
// so this also serves to compare PNG files.
std::string readText(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// tindrel-split started in `folder` with stdout and stderr going to files there.
class SplitProcess {
 public:
  // Only the parent returns from this constructor. The child either becomes the program or ends
  // with status 127, so no test code runs twice. Both capture paths are set before the fork, and
  // so are known on both sides.
  SplitProcess(const test::TempDir& folder, const std::vector<std::string>& args)
      : outPath_(folder / ".stdout"), errPath_(folder / ".stderr") {
    pid_ = ::fork();
    if (pid_ != 0)
      return;
    // The change of folder makes relative arguments resolve in the test's folder. It also applies
    // to the program's own path, which must therefore be absolute. _exit skips the exit handlers
    // and buffered output the child has inherited from the test.
    if (::chdir(folder.path().c_str()) != 0)
      ::_exit(127);
    redirect(STDOUT_FILENO, outPath_);
    redirect(STDERR_FILENO, errPath_);
    // By convention the first argument is the program itself. The casts are there because execv
    // takes pointers to non-const characters, though it does not change them.
    std::vector<char*> argv{const_cast<char*>(TINDREL_SPLIT_EXE)};
    for (const std::string& arg : args)
      argv.push_back(const_cast<char*>(arg.c_str()));
    // execv finds the end of the list by this null pointer.
    argv.push_back(nullptr);
    ::execv(TINDREL_SPLIT_EXE, argv.data());
    ::_exit(127);
  }

  // Meant for the time between construction and wait(): once the child has been waited for, its
  // process number may belong to another process.
  void signal(int number) { ::kill(pid_, number); }

  // Exit status, or 128 + signal number when a signal ended it.
  int wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    // Read after waitpid, when the child has ended and its output is complete. Until then `out`
    // and `err` are empty.
    out = readText(outPath_);
    err = readText(errPath_);
    fs::remove(outPath_);
    fs::remove(errPath_);
    // A child killed by SIGTERM (15) gives 143 and one killed by SIGHUP (1) gives 129, so a 130
    // after either of these signals is the program's own exit status.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  std::string out;
  std::string err;

 private:
  // Called in the child alone, so the test's own streams stay as they are. dup2 makes `fd` a
  // second handle on the file, which stays open after the first one is closed.
  static void redirect(int fd, const std::string& path) {
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(file, fd);
    ::close(file);
  }

  std::string outPath_;
  std::string errPath_;
  pid_t pid_ = -1;
};

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// wait() has to come before the two copies, since it is what fills the process's text.
Outcome runSplit(const test::TempDir& folder, const std::vector<std::string>& args) {
  SplitProcess process(folder, args);
  Outcome outcome;
  outcome.status = process.wait();
  outcome.out = process.out;
  outcome.err = process.err;
  return outcome;
}

// Creates the folders on the way and returns the target path, so that a call can stand where the
// GIF's name is needed.
std::string copyGif(const std::string& from, const std::string& to) {
  fs::create_directories(fs::path(to).parent_path());
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
  return to;
}

// Counts line breaks, so a last line without one is not counted.
std::size_t lineCount(const std::string& text) {
  return std::size_t(std::count(text.begin(), text.end(), '\n'));
}

// The folder holds exactly <i>.png for the reference frames of a corpus GIF, pixel for pixel.
void expectCorpusFrames(const std::string& corpusName, const std::string& folder) {
  const std::string expected = test::corpusDir() + "/expected/" + corpusName;
  // `want` takes the PNG files alone from the reference folder, while `got` takes every entry of
  // the output folder. A leftover temporary file or marker thus makes the two sets differ.
  std::set<std::string> want, got;
  for (const auto& entry : fs::directory_iterator(expected))
    if (entry.path().extension() == ".png")
      want.insert(entry.path().filename().string());
  // A failed ASSERT leaves this helper, not the test that called it, which goes on with its next
  // line.
  const std::optional<FramesRecord> record = readFramesRecord(folder);
  ASSERT_TRUE(record) << folder << " has no record of a complete split";
  EXPECT_EQ(record->frames.size(), want.size());
  ASSERT_TRUE(fs::is_directory(folder)) << folder;
  for (const auto& entry : fs::directory_iterator(folder))
    got.insert(entry.path().filename().string());
  // The record is expected beside the frames but is not one of them.
  got.erase(FramesRecord::kFileName);
  EXPECT_EQ(got, want) << folder;
  for (const std::string& name : want) {
    std::string error;
    const RgbaImage frame = test::readPngFile(folder + "/" + name, &error);
    ASSERT_TRUE(error.empty()) << folder << "/" << name << ": " << error;
    // compareRgba describes the first mismatch as text, and an empty string means that the
    // pictures agree.
    EXPECT_EQ(test::compareRgba(test::readPngFile(expected + "/" + name), frame), "")
        << folder << "/" << name;
  }
}

TEST(SplitCommand, WritesEachGifIntoItsFolderAndOneLinePerGif) {
  test::TempDir dir;
  const std::string gif = copyGif(kRedBlue, dir / "in/red-blue.gif");
  // Neither level of the output folder exists yet, so the program has to create both.
  const Outcome made = runSplit(dir, {"-o", "out/deeper", gif});
  EXPECT_EQ(made.status, 0) << made.err;
  expectCorpusFrames("animated-red-blue", dir / "out/deeper/Split-red-blue.gif");
  // Both paths are printed as they were given: the GIF's in full, the folder's relative to the
  // working directory.
  EXPECT_EQ(made.out, gif + ": 4 frames written to out/deeper/Split-red-blue.gif\n");
  EXPECT_EQ(made.err, "") << "no progress when stderr is not a terminal";

  // No -o: the current folder. -j and -q are accepted.
  const Outcome here = runSplit(dir, {"-q", "-j", "1", "in/red-blue.gif"});
  EXPECT_EQ(here.status, 0) << here.err;
  expectCorpusFrames("animated-red-blue", dir / "Split-red-blue.gif");
}

// The line says how many frames share another frame's file; frames.json lists all of them.
TEST(SplitCommand, SaysHowManyDuplicateFramesWereMerged) {
  test::TempDir dir;
  test::GifBuilder builder(1, 1);
  builder.globalPalette({{0, 0, 0}, {255, 255, 255}});
  for (const char* pixel : {"0", "0", "0", "1"})
    builder.frame(test::frameFromRows(0, 0, {pixel}));
  const std::vector<std::uint8_t> bytes = builder.build();
  std::ofstream(dir / "d.gif", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  const Outcome merged = runSplit(dir, {"--duplicates=merge", "d.gif"});
  EXPECT_EQ(merged.status, 0) << merged.err;
  // Pixels 0, 0, 0, 1 make two different pictures: frames 1 and 2 repeat frame 0, which leaves 2
  // files written and 2 frames merged.
  EXPECT_EQ(merged.out, "d.gif: 2 frames written to ./Split-d.gif, 2 duplicate frames merged\n");
  const std::optional<FramesRecord> record = readFramesRecord(dir / "Split-d.gif");
  ASSERT_TRUE(record);
  EXPECT_EQ(record->frames.size(), 4u);
  // Done for the same choice; not for keep, which writes every frame's file.
  const Outcome again = runSplit(dir, {"--duplicates=merge", "--skip-done", "d.gif"});
  EXPECT_EQ(again.out, "d.gif: skipped, already split to ./Split-d.gif\n");
  const Outcome kept = runSplit(dir, {"--skip-done", "d.gif"});
  // The folder left by the merging run lacks files that this choice needs, so --skip-done must not
  // take it for done.
  EXPECT_EQ(kept.out, "d.gif: 4 frames written to ./Split-d.gif\n");
}

// WebP frames are the frames, byte for byte; JPEG ones are named .jpg, and the record says what
// transparency became.
TEST(SplitCommand, WritesFramesInTheFormatAsked) {
  test::TempDir dir;
  test::BuiltFrame opaque = test::frameFromRows(0, 0, {"12", "21"});
  // Index 0 is made transparent below, which leaves holes at the top left and bottom right.
  // Disposal 2 then clears the frame, and the opaque one after it covers all four pixels.
  test::BuiltFrame holes = test::frameFromRows(0, 0, {"03", "30"});
  holes.control = true;
  holes.transparentIndex = 0;
  holes.disposal = 2;
  const std::vector<std::uint8_t> bytes =
      test::GifBuilder(2, 2)
          .globalPalette({{0, 0, 0}, {255, 0, 0}, {0, 0, 255}, {0, 255, 0}})
          .frame(holes)
          .frame(opaque)
          .build();
  std::ofstream(dir / "f.gif", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  const Outcome webp = runSplit(dir, {"--format", "webp", "-o", "w", "f.gif"});
  ASSERT_EQ(webp.status, 0) << webp.err;
  // The source GIF, decoded in this process, is the reference for the WebP files.
  FrameImage frames = FrameImage::fromBytes(bytes);
  for (std::size_t i = 0; i < 2; ++i) {
    FrameImage file = FrameImage::open(dir / ("w/Split-f.gif/" + std::to_string(i) + ".webp"));
    ASSERT_EQ(file.frameCount(), 1u) << i;
    file.selectActiveFrame(0);
    frames.selectActiveFrame(i);
    EXPECT_EQ(test::compareRgba(frames.activeFrame(), file.activeFrame()), "") << i;
  }
  std::optional<FramesRecord> record = readFramesRecord(dir / "w/Split-f.gif");
  ASSERT_TRUE(record);
  ASSERT_TRUE(record->frameEncoding);
  EXPECT_EQ(record->frameEncoding->format, FrameFormat::WebP);
  // WebP keeps transparency, so no background colour was applied and the record must not mention
  // one.
  EXPECT_EQ(readText(dir / "w/Split-f.gif/frames.json").find("background"), std::string::npos);

  const Outcome jpeg =
      runSplit(dir, {"--format=jpeg", "--quality=70", "--background=#102030", "-o", "j", "f.gif"});
  ASSERT_EQ(jpeg.status, 0) << jpeg.err;
  EXPECT_TRUE(fs::is_regular_file(dir / "j/Split-f.gif/1.jpg"));
  record = readFramesRecord(dir / "j/Split-f.gif");
  ASSERT_TRUE(record && record->frameEncoding);
  EXPECT_EQ(record->frameEncoding->quality, 70);
  // The digits pair up as red 0x10, green 0x20 and blue 0x30, and the colour is fully opaque.
  EXPECT_EQ(record->frameEncoding->background, (RgbaColour{0x10, 0x20, 0x30, 255}));
  EXPECT_EQ(record->frames[0].file, "0.jpg");
  // The raw text is searched as well, because the parsed record does not show how the colour is
  // spelled in the file.
  EXPECT_NE(readText(dir / "j/Split-f.gif/frames.json").find("\"background\": \"#102030\""),
            std::string::npos);
}

TEST(SplitCommand, KeepsSameNamedGifsApartAndReusesFoldersOfTheSameGif) {
  test::TempDir dir;
  const std::string first = copyGif(kRedBlue, dir / "a/cat.gif");
  const std::string second = copyGif(kMuybridge, dir / "b/cat.gif");
  // The third argument is the first GIF again under another spelling. It must go to the first
  // one's folder, so three lines are printed but two folders made.
  const Outcome outcome = runSplit(dir, {"-o", "out", first, second, "a/../a/cat.gif"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  expectCorpusFrames("animated-red-blue", dir / "out/Split-cat.gif");
  expectCorpusFrames("muybridge", dir / "out/Split-cat.gif (2)");
  EXPECT_FALSE(fs::exists(dir / "out/Split-cat.gif (3)"));
  EXPECT_EQ(lineCount(outcome.out), 3u) << outcome.out;

  // A later run starts the numbering again and replaces files one by one.
  std::ofstream(dir / "out/Split-cat.gif/2.png") << "stale";
  // Run alone, the first GIF gets the plain folder name again, and the spoiled 2.png must come out
  // as a proper frame.
  const Outcome again = runSplit(dir, {"-o", "out", first});
  EXPECT_EQ(again.status, 0) << again.err;
  expectCorpusFrames("animated-red-blue", dir / "out/Split-cat.gif");
}

// Threads change the speed, never the files: one encoder, two, and no decode-ahead thread give
// the same bytes for every real-world GIF (interlaced, cut, sub-rectangles, long).
TEST(SplitCommand, WorkerThreadsAndDecodeAheadDoNotChangeTheFiles) {
  const test::TempDir dir;
  const std::string real = test::corpusDir() + "/real";
  struct Way {
    const char* folder;
    const char* workers;
    bool decodeAhead;
  };
  const Way ways[] = {{"one", "1", true}, {"two", "2", true}, {"alone", "2", false}};
  for (const Way& way : ways) {
    // The child inherits the test's environment, so the variable is set before the start and
    // removed straight after the run, or later runs would inherit it too.
    if (!way.decodeAhead)
      ::setenv("TINDREL_DECODE_AHEAD", "0", 1);
    const Outcome outcome = runSplit(dir, {"-q", "-j", way.workers, "-r", "-o", way.folder, real});
    ::unsetenv("TINDREL_DECODE_AHEAD");
    // Every GIF is split; the one cut short is reported as such, and only it.
    EXPECT_EQ(outcome.status, 1) << outcome.err;
    // The whole of stderr is compared, so a second complaint about any other GIF would fail the
    // test.
    EXPECT_EQ(outcome.err,
              "tindrel-split: " + real +
                  "/hippopotamus.interlaced.truncated.gif: the file ends early, at byte 1024 in "
                  "frame 0 of 1 (its later pixels are missing)\n");
  }
  std::size_t files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(dir / "one")) {
    if (!entry.is_regular_file())
      continue;
    ++files;
    const fs::path relative = fs::relative(entry.path(), dir / "one");
    for (const char* other : {"two", "alone"})
      EXPECT_EQ(readText(dir / other / relative), readText(entry.path())) << other / relative;
  }
  // The longest GIF accounts for 380 frames and a record, so passing 400 shows that files of other
  // GIFs were compared too.
  EXPECT_GT(files, 400u);
}

TEST(SplitCommand, FailingFilesAmongGoodOnesAreReportedAndTheGoodOnesSplit) {
  test::TempDir dir;
  const std::string good1 = copyGif(kRedBlue, dir / "one.gif");
  const std::string good2 = copyGif(kMuybridge, dir / "two.gif");
  std::ofstream(dir / "text.gif") << "this is no picture";
  // The two bad inputs stand between the good ones, so the last GIF is split only if the run goes
  // on after a failure.
  const Outcome outcome = runSplit(dir, {"-o", "out", good1, "missing.gif", "text.gif", good2});

  EXPECT_EQ(outcome.status, 1);
  expectCorpusFrames("animated-red-blue", dir / "out/Split-one.gif");
  expectCorpusFrames("muybridge", dir / "out/Split-two.gif");
  // An input that cannot be read must not leave an empty folder behind.
  EXPECT_FALSE(fs::exists(dir / "out/Split-text.gif"));
  EXPECT_EQ(lineCount(outcome.out), 2u) << outcome.out;
  EXPECT_NE(outcome.err.find("missing.gif: file does not exist"), std::string::npos) << outcome.err;
  EXPECT_NE(outcome.err.find("text.gif: not a readable image"), std::string::npos) << outcome.err;
}

struct UsageCase {
  const char* name;
  std::vector<std::string> args;
  int status;
  // Decides which stream is searched: help and results belong on stdout, complaints on stderr.
  bool onStdout;  // where `text` is expected
  const char* text;
};

void PrintTo(const UsageCase& c, std::ostream* out) {
  *out << c.name;
}

class SplitCommandUsage : public testing::TestWithParam<UsageCase> {};

TEST_P(SplitCommandUsage, ExitStatusAndMessage) {
  const UsageCase& c = GetParam();
  test::TempDir dir;
  // This file exists in every case, so "-dash.gif" without "--" fails because it is read as an
  // option, not because the file is missing.
  copyGif(kRedBlue, dir / "-dash.gif");
  copyGif(kRedBlue, dir / "ok.gif");
  const Outcome outcome = runSplit(dir, c.args);
  EXPECT_EQ(outcome.status, c.status) << outcome.err;
  const std::string& stream = c.onStdout ? outcome.out : outcome.err;
  EXPECT_NE(stream.find(c.text), std::string::npos)
      << "stdout: " << outcome.out << "\nstderr: " << outcome.err;
}

// Status 2 marks a command line that is refused, 1 a GIF that failed and 3 an output that cannot
// be used. Several values lie just past a limit: shard 4 of 4, quality 101 and a sheet size of
// 16385. OutputIsAFile names ok.gif as both input and output folder.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    SplitCommandUsage,
    testing::Values(
        UsageCase{"NoGif", {}, 2, false, "no GIF given"},
        UsageCase{"OnlyOptions", {"-q", "-o", "out"}, 2, false, "no GIF given"},
        UsageCase{"UnknownOption", {"-x", "ok.gif"}, 2, false, "unknown option -x"},
        UsageCase{"DashNameWithoutEndOfOptions", {"-dash.gif"}, 2, false, "unknown option"},
        UsageCase{"OutputWithoutFolder", {"ok.gif", "-o"}, 2, false, "-o needs a value"},
        UsageCase{"ZeroWorkers", {"-j", "0", "ok.gif"}, 2, false, "-j needs a number"},
        UsageCase{"WorkersNotANumber", {"-j2x", "ok.gif"}, 2, false, "-j needs a number"},
        UsageCase{"Help",
                  {"--help"},
                  0,
                  true,
                  "Usage: tindrel-split [-o DIR] [-j N] [-q] [OPTION]... [--] GIF"},
        UsageCase{"HelpNamesBatchOptions", {"--help"}, 0, true, "--manifest FILE"},
        UsageCase{"ShardOutOfRange", {"--shard", "4/4", "ok.gif"}, 2, false, "--shard needs K/N"},
        UsageCase{"ShardWithoutCount", {"--shard=1", "ok.gif"}, 2, false, "--shard needs K/N"},
        UsageCase{"BadFrameList", {"--frames", "3-1", "ok.gif"}, 2, false, "bad frame list"},
        UsageCase{"NameWithoutIndex", {"--name=a.png", "ok.gif"}, 2, false, "--name: bad name"},
        UsageCase{"BadDuplicates",
                  {"--duplicates", "all", "ok.gif"},
                  2,
                  false,
                  "--duplicates: keep, merge or once"},
        UsageCase{"BadFormat", {"--format", "gif", "ok.gif"}, 2, false, "png, webp or jpeg"},
        UsageCase{"QualityWithoutJpeg",
                  {"--format=webp", "--quality=50", "ok.gif"},
                  2,
                  false,
                  "are for --format jpeg"},
        UsageCase{"QualityOutOfRange",
                  {"--format=jpeg", "--quality=101", "ok.gif"},
                  2,
                  false,
                  "a quality from 1 to 100"},
        UsageCase{"BadBackground",
                  {"--format=jpeg", "--background=red", "ok.gif"},
                  2,
                  false,
                  "#rrggbb, white or black"},
        UsageCase{"NameOfAnotherFormat",
                  {"--format=webp", "--name={i}.png", "ok.gif"},
                  2,
                  false,
                  "must end in .webp"},
        UsageCase{"SheetOptionWithoutSheet",
                  {"--sheet-columns=4", "ok.gif"},
                  2,
                  false,
                  "need --sheet"},
        UsageCase{"SheetTooLarge",
                  {"--sheet", "--sheet-max=16385", "ok.gif"},
                  2,
                  false,
                  "--sheet-max needs 1 to 16384"},
        UsageCase{"SheetOnly", {"--sheet", "only", "ok.gif"}, 0, true, "a sheet of 1 page"},
        UsageCase{"HelpNamesSheet", {"--help"}, 0, true, "--sheet [only]"},
        UsageCase{"HelpNamesDuplicates", {"--help"}, 0, true, "--duplicates keep|merge|once"},
        UsageCase{"ManifestWithoutFile", {"ok.gif", "--manifest"}, 2, false, "needs a value"},
        UsageCase{"HelpNamesCtrlC", {"--help"}, 0, true, "130 stopped by Ctrl+C"},
        UsageCase{"Version", {"--version"}, 0, true, "1.8.8.8"},
        UsageCase{"EndOfOptions", {"--", "-dash.gif"}, 0, true, "Split--dash.gif"},
        UsageCase{"AttachedValues",
                  {"-oout", "-j2", "--", "-dash.gif"},
                  0,
                  true,
                  "out/Split--dash.gif"},
        UsageCase{"Missing", {"ok.gif", "gone.gif"}, 1, false, "gone.gif: file does not exist"},
        UsageCase{"OutputIsAFile",
                  {"-o", "ok.gif", "ok.gif"},
                  3,
                  false,
                  "ok.gif: folder not writable"}),
    [](const testing::TestParamInfo<UsageCase>& tested) { return std::string(tested.param.name); });

TEST(SplitCommand, AFrameFileNotWritableFailsTheGifAndLeavesNoRecord) {
  test::TempDir dir;
  const std::string gif = copyGif(kRedBlue, dir / "cat.gif");
  ASSERT_EQ(runSplit(dir, {"-o", "out", gif}).status, 0);
  // As if that split had been stopped: no record, and its marker naming the GIF, so that it is
  // redone in place.
  const std::optional<FramesRecord> record = readFramesRecord(dir / "out/Split-cat.gif");
  // The record is read before its file is removed, because the marker written below needs the
  // source's size and hash from it.
  ASSERT_TRUE(record);
  fs::remove(dir / "out/Split-cat.gif/frames.json");
  std::ofstream(dir / "out/Split-cat.gif/.tindrel-split")
      << record->sourceBytes << ' ' << record->sourceSha256 << '\n';
  fs::remove(dir / "out/Split-cat.gif/1.png");
  // A folder with something in it takes the place of frame 1. It can be neither opened for writing
  // nor replaced by a file, which makes the write fail whatever the user's rights are.
  fs::create_directories(dir / "out/Split-cat.gif/1.png/in-the-way");

  const Outcome noFile = runSplit(dir, {"-o", "out", gif});
  EXPECT_EQ(noFile.status, 1);
  EXPECT_NE(noFile.err.find("out/Split-cat.gif/1.png: file not writable (Is a directory)"),
            std::string::npos)
      << noFile.err;
  EXPECT_EQ(noFile.out, "") << "a GIF with a frame not written is not reported as split";
  for (const char* written : {"0.png", "2.png", "3.png"})
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "out/Split-cat.gif" / written)) << written;
  // A record stands for a complete split, so one missing frame is enough to withhold it.
  EXPECT_FALSE(fs::exists(dir / "out/Split-cat.gif/frames.json")) << "not complete";
}

class SplitCommandStop : public testing::TestWithParam<int> {};

TEST_P(SplitCommandStop, FinishesFramesInFlightLeavesNoTemporaryFileAndExits130) {
  test::TempDir dir;
  const std::string gif = copyGif(kLong, dir / "long.gif");
  // Started without waiting, since the signal must reach the program while it is working.
  SplitProcess process(dir, {"-o", "out", gif});
  const fs::path folder = dir.path() / "out/Split-long.gif";
  // Stop once the split is under way (its handlers are set before any frame is written).
  while (!fs::exists(folder / "379.png") && !fs::exists(folder / "0.png"))
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // By now one frame file exists, either the first or the last, so the signal meets a split that
  // has begun whichever end is written first.
  process.signal(GetParam());
  EXPECT_EQ(process.wait(), 130) << process.err;
  EXPECT_EQ(process.out, "") << "nothing reported as written";

  std::size_t frames = 0;
  // The whole name has to match: "12.png" does, a temporary name with anything added does not, and
  // neither does frames.json, so a record of the stopped split would fail here as well.
  const std::regex frameName("[0-9]+\\.png");
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name == SplitFolder::kMarkerName)
      continue;  // names the GIF, so that the next run re-splits this folder in place
    EXPECT_TRUE(std::regex_match(name, frameName)) << "left behind: " << name;
    // Reading the picture back, not just finding its name, shows that a frame in flight was
    // finished; 472 is the width of this GIF's frames.
    EXPECT_EQ(test::readPngFile(entry.path().string()).width, 472u) << name << " is whole";
    ++frames;
  }
  // All 380 frames would mean that the signal stopped nothing.
  EXPECT_LT(frames, 380u) << "the split went on after the signal";
}

INSTANTIATE_TEST_SUITE_P(Signals,
                         SplitCommandStop,
                         testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const testing::TestParamInfo<int>& tested) {
                           // The last branch stands for whatever is neither of the first two. A
                           // fourth signal would need its own name here, since GoogleTest does not
                           // accept two cases with the same one.
                           return std::string(tested.param == SIGINT    ? "Interrupt"
                                              : tested.param == SIGTERM ? "Terminate"
                                                                        : "HangUp");
                         });

}  // namespace
}  // namespace tindrel
