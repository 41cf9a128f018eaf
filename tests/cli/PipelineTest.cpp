// tindrel-split in pipelines: lists with comments, --info, and the frame hashes of frames.json.
#include <gtest/gtest.h>

#include <xxhash.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/record/FramesRecord.h"
#include "engine/record/RecordReading.h"
#include "support/ChildProcess.h"
#include "support/GifBuilder.h"
#include "support/PngRead.h"
#include "support/TempDir.h"
#include "tindrel/Engine.h"

namespace tindrel {
namespace {

namespace fs = std::filesystem;

const std::string kRedBlue = test::corpusDir() + "/real/animated-red-blue.gif";
// Transparency over restored backgrounds and frames reaching off the canvas.
const std::vector<std::string> kHashedCorpus = {
    kRedBlue,
    test::corpusDir() + "/real/muybridge.gif",
};

// The program runs with the temporary folder as its working directory, so relative names such as
// "out" or "list.txt" in the arguments mean files in that folder.
test::ProgramOutcome runSplit(const test::TempDir& dir, const std::vector<std::string>& args) {
  return test::runProgram(TINDREL_SPLIT_EXE, args, dir.path().string());
}

// The stream is a temporary that closes at the end of the statement, so the bytes are on disk
// before the program starts. Binary mode and the string's own length keep line breaks and NUL
// bytes as given.
void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A file that cannot be opened reads as an empty string, so a missing file shows up in a
// comparison as a difference from any file with content.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

test::BuiltFrame frameAt(std::uint16_t left,
                         std::uint16_t top,
                         std::uint16_t width,
                         std::uint16_t height,
                         std::uint8_t index,
                         int disposal) {
  test::BuiltFrame frame;
  frame.left = left;
  frame.top = top;
  frame.width = width;
  frame.height = height;
  // One factor is widened first: two 16-bit values would multiply as int, and 65535 x 65535 does
  // not fit a 32-bit one.
  frame.indices.assign(std::size_t(width) * height, index);
  frame.control = true;
  frame.disposal = disposal;
  frame.delay = 5;
  return frame;
}

// Frames 0 and 2 show the same picture through different rectangles; frame 1 differs.
std::string repeatingGif() {
  test::GifBuilder gif(4, 2);
  gif.globalPalette({{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}});
  // Index 0 fills all eight pixels with red, and disposal 1 leaves them on the canvas for the next
  // frame.
  gif.frame(frameAt(0, 0, 4, 2, 0, 1));
  gif.frame(frameAt(0, 0, 1, 1, 1, 3));  // then restored to frame 0's picture
  // A red pixel painted on red changes nothing, so this frame composes to frame 0's picture
  // although its rectangle is 1x1 at (3, 1). This holds because disposal 3 has taken frame 1's
  // green pixel away again.
  gif.frame(frameAt(3, 1, 1, 1, 0, 1));
  const std::vector<std::uint8_t> bytes = gif.build();
  return std::string(bytes.begin(), bytes.end());
}

// XXH3-128 of the RGBA bytes as `xxh128sum` prints it, from libxxhash itself.
std::string xxh128Hex(const RgbaImage& image) {
  XXH128_canonical_t canonical;
  // The canonical form has a fixed byte order, most significant byte first, so the hex digits do
  // not depend on the machine's own order.
  XXH128_canonicalFromHash(&canonical, XXH3_128bits(image.pixels.data(), image.pixels.size()));
  std::string hex;
  for (unsigned char byte : canonical.digest) {
    // Room for two digits and the terminating NUL. The zero padding matters: byte 0x0a must give
    // "0a", or the text would be shorter than 32 digits.
    char two[3];
    std::snprintf(two, sizeof two, "%02x", byte);
    hex += two;
  }
  return hex;
}

TEST(Pipeline, FilesFromSkipsBlankLinesAndComments) {
  test::TempDir dir;
  fs::copy_file(kRedBlue, dir / "a.gif");
  // The list mixes an empty line, one of spaces, one of a tab and two comments. No gone.gif
  // exists, so taking "#gone.gif" for a name would fail the run.
  writeFile(dir / "list.txt", "# GIFs of today\n\n   \n#gone.gif\na.gif\n\t\n");
  const test::ProgramOutcome outcome =
      runSplit(dir, {"-q", "-o", "out", "--files-from", "list.txt"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  EXPECT_TRUE(readFramesRecord(dir / "out/Split-a.gif"));
}

TEST(Pipeline, FrameHashesAreXxh3OfTheWrittenRgbaPixels) {
  test::TempDir dir;
  writeFile(dir / "repeat.gif", repeatingGif());
  std::vector<std::string> args = {"-q", "-o", "out", dir / "repeat.gif"};
  args.insert(args.end(), kHashedCorpus.begin(), kHashedCorpus.end());
  ASSERT_EQ(runSplit(dir, args).status, 0);
  // The argument list doubles as the list of GIFs: the options and the output folder hold no
  // ".gif" and are passed over.
  for (const std::string& gif : args) {
    if (gif.find(".gif") == std::string::npos)
      continue;
    const std::string folder = dir / ("out/Split-" + fs::path(gif).filename().string());
    const std::optional<FramesRecord> record = readFramesRecord(folder);
    ASSERT_TRUE(record) << folder;
    for (const FramesRecordFrame& frame : record->frames) {
      std::string error;
      const RgbaImage pixels = test::readPngFile(folder + "/" + frame.file, &error);
      ASSERT_EQ(error, "");
      EXPECT_EQ(frame.rgbaXxh128, xxh128Hex(pixels)) << folder << "/" << frame.file;
    }
  }
  // The record can be dereferenced unchecked here, because the loop above has already asserted
  // that this folder has one.
  const std::vector<FramesRecordFrame> repeat =
      readFramesRecord(dir / "out/Split-repeat.gif")->frames;
  ASSERT_EQ(repeat.size(), 3u);
  EXPECT_EQ(repeat[0].rgbaXxh128, repeat[2].rgbaXxh128);
  EXPECT_NE(repeat[0].rgbaXxh128, repeat[1].rgbaXxh128);
}

TEST(Pipeline, InfoPrintsTheRecordsASplitWritesAndWritesNothing) {
  test::TempDir dir;
  writeFile(dir / "repeat.gif", repeatingGif());
  const std::vector<std::string> gifs = {kRedBlue, dir / "repeat.gif"};
  // Two rounds, one with the defaults and one with a frame range and a name pattern: the options
  // that shape a split's record must shape the printed one in the same way.
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{},
        std::vector<std::string>{"--frames", "1-", "--name", "f{i:03}.png"}}) {
    std::vector<std::string> args = {"--info", "-o", "out"};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), gifs.begin(), gifs.end());
    // The missing GIF comes last and makes the status 1, yet the two readable ones must still get
    // their lines.
    args.push_back("gone.gif");
    const test::ProgramOutcome info = runSplit(dir, args);
    EXPECT_EQ(info.status, 1) << "a missing GIF among them";
    EXPECT_NE(info.err.find("gone.gif"), std::string::npos) << info.err;
    // This has to be checked before the real split below, which creates the same folder.
    EXPECT_FALSE(fs::exists(dir / "out")) << "--info wrote files";

    std::vector<std::string> split = {"-q", "-o", "out"};
    split.insert(split.end(), options.begin(), options.end());
    split.insert(split.end(), gifs.begin(), gifs.end());
    ASSERT_EQ(runSplit(dir, split).status, 0);
    std::istringstream lines(info.out);
    std::string line;
    for (const std::string& gif : gifs) {
      ASSERT_TRUE(std::getline(lines, line));
      fs::create_directories(dir / "info");
      // The printed line is stored under the record's usual file name, so that one reader parses
      // both sides and the comparison is between records, not between layouts of text.
      writeFile(dir / "info/frames.json", line);
      const std::optional<FramesRecord> printed = readFramesRecord(dir / "info");
      ASSERT_TRUE(printed) << line;
      EXPECT_EQ(*printed,
                *readFramesRecord(dir / ("out/Split-" + fs::path(gif).filename().string())));
    }
    EXPECT_FALSE(std::getline(lines, line)) << "one line per GIF read";
    // Without this the second round would find the first round's folder and blame --info for it.
    fs::remove_all(dir / "out");
  }
}

// Records of a few hundred frames are longer than one 64 KiB piece (the README's own example).
TEST(Pipeline, InfoPrintsRecordsOfHundredsOfFrames) {
  test::TempDir dir;
  test::GifBuilder many(2, 2);
  many.globalPalette({{0, 0, 0}, {255, 255, 255}});
  // Neighbouring frames alternate between black and white, so each one changes the picture before
  // it.
  for (int i = 0; i < 700; ++i)
    many.frame(frameAt(0, 0, 2, 2, std::uint8_t(i % 2), 1));
  const std::vector<std::uint8_t> bytes = many.build();
  writeFile(dir / "many.gif", std::string(bytes.begin(), bytes.end()));
  const test::ProgramOutcome info = test::runProgram(
      TINDREL_SPLIT_EXE,
      {"--info", "many.gif", test::corpusDir() + "/real/gifplayer-muybridge.gif"},
      dir.path().string(), [] {
        const rlimit seconds{20, 20};  // a spin ends as SIGXCPU, not as a stuck test
        return ::setrlimit(RLIMIT_CPU, &seconds) == 0;
      });
  ASSERT_EQ(info.status, 0) << info.err;
  std::istringstream lines(info.out);
  std::string line;
  for (const std::size_t frames : {std::size_t(700), std::size_t(380)}) {
    ASSERT_TRUE(std::getline(lines, line));
    // 64 << 10 is 65536 bytes. A shorter line would fit one piece and leave the case this test is
    // for untried.
    EXPECT_GT(line.size(), std::size_t(64) << 10);
    const std::optional<FramesRecord> record = parseFramesRecord(line);
    ASSERT_TRUE(record) << line.substr(0, 200);
    EXPECT_EQ(record->frames.size(), frames);
  }
  EXPECT_FALSE(std::getline(lines, line));
}

// A NUL byte in a --files-from line would cut the name the system sees from the one reported:
// refused. With -0 (--null) a list is NUL-separated, as find -print0 writes it, names with line
// breaks and all.
TEST(Pipeline, ANulInAListLineIsRefusedAndDashZeroReadsNulSeparatedLists) {
  test::TempDir dir;
  fs::copy_file(kRedBlue, dir / "ok.gif");
  fs::copy_file(kRedBlue, dir / "odd\nname.gif");
  // The length is given because a plain literal would end at the first NUL: 6 + 1 + 4 + 1 makes 12
  // bytes, with the line break as the last.
  writeFile(dir / "lines.txt", std::string("ok.gif\0junk\n", 12));
  const test::ProgramOutcome refused =
      runSplit(dir, {"-o", "out", "--manifest", "m.jsonl", "--files-from", "lines.txt"});
  // The whole run is refused, not just the one line: the output folder is not even created.
  EXPECT_EQ(refused.status, 3);
  EXPECT_NE(refused.err.find("lines.txt: line 1 holds a NUL byte"), std::string::npos)
      << refused.err;
  EXPECT_FALSE(fs::exists(dir / "out"));

  // The literal holds 20 characters, and 21 takes in its terminating NUL too. The list therefore
  // ends in two NULs, and the empty name between them must not count as a missing GIF.
  writeFile(dir / "nul.txt", std::string("ok.gif\0odd\nname.gif\0", 21));
  for (const std::string option : {"-0", "--null"}) {
    // Each spelling gets a folder of its own, "out-0" and "out--null", so the second run cannot
    // pass on the files of the first.
    const std::string out = "out" + option;
    const test::ProgramOutcome read =
        runSplit(dir, {"-q", "-o", out, option, "--files-from", "nul.txt"});
    EXPECT_EQ(read.status, 0) << read.err;
    EXPECT_TRUE(readFramesRecord(dir / (out + "/Split-ok.gif"))) << option;
    EXPECT_TRUE(readFramesRecord(dir / (out + "/Split-odd\nname.gif"))) << option;
  }
}

// With TINDREL_NO_AVX2 the plain paths run (CI runs every test once so): the files are the same
// bytes as the AVX2 paths write, for palette frames and for truecolour ones.
TEST(Pipeline, ThePlainPathsWriteTheSameFilesAsTheAvx2Ones) {
  test::TempDir dir;
  const std::vector<std::string> sources = {
      test::corpusDir() + "/real/muybridge.gif",
      test::corpusDir() + "/anim/encoded/muybridge-ffmpeg.png"};
  for (const char* out : {"fast", "plain"}) {
    std::vector<std::string> args = {"-q", "-o", out};
    args.insert(args.end(), sources.begin(), sources.end());
    // The first run leaves the environment as it is; the second sets the variable, and a failing
    // setenv is passed on as false.
    const bool plain = std::string(out) == "plain";
    ASSERT_EQ(
        test::runProgram(TINDREL_SPLIT_EXE, args, dir.path().string(),
                         [plain] { return !plain || ::setenv("TINDREL_NO_AVX2", "1", 1) == 0; })
            .status,
        0);
  }
  std::size_t compared = 0;
  for (const auto& entry : fs::recursive_directory_iterator(dir / "fast")) {
    if (!entry.is_regular_file())
      continue;
    // The same place in the other tree: fast/Split-muybridge.gif/0.png is compared with
    // plain/Split-muybridge.gif/0.png.
    const fs::path plain = dir / "plain" / entry.path().lexically_relative(dir / "fast");
    EXPECT_EQ(readFile(entry.path()), readFile(plain)) << plain;
    ++compared;
  }
  // Guards against a comparison of nearly nothing. The GIF's 15 frames and their record make 16
  // files, so going past 20 needs files from the second source too.
  EXPECT_GT(compared, 20u);
}

struct StatusCase {
  const char* name;
  std::vector<std::string> args;
  int status;
  const char* error;
};

// GoogleTest finds this by its name and parameter type, and prints the case's name where it would
// otherwise dump the struct's bytes.
void PrintTo(const StatusCase& c, std::ostream* out) {
  *out << c.name;
}

class PipelineStatus : public testing::TestWithParam<StatusCase> {};

// 1 tells "some GIFs could not be split" from 3, "the output could not be used".
TEST_P(PipelineStatus, SaysWhatWentWrong) {
  const StatusCase& c = GetParam();
  test::TempDir dir;
  fs::copy_file(kRedBlue, dir / "ok.gif");
  // One empty file plays two parts in the cases: an input that is no image, and an obstacle where
  // a folder is needed.
  writeFile(dir / "file", "");
  const test::ProgramOutcome outcome = runSplit(dir, c.args);
  EXPECT_EQ(outcome.status, c.status) << outcome.err;
  EXPECT_NE(outcome.err.find(c.error), std::string::npos) << outcome.err;
}

// The case names become part of the test names, so each must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    PipelineStatus,
    testing::Values(
        StatusCase{"MissingGif", {"-o", "out", "ok.gif", "gone.gif"}, 1, "gone.gif"},
        StatusCase{"NotAGif", {"-o", "out", "ok.gif", "file"}, 1, "not a readable image"},
        StatusCase{"OutputIsAFile", {"-o", "file", "ok.gif"}, 3, "folder not writable"},
        StatusCase{"OutputUnderAFile", {"-o", "file/out", "ok.gif"}, 3, "folder not writable"},
        StatusCase{"ListMissing", {"--files-from", "nolist.txt", "ok.gif"}, 3, "list not readable"},
        StatusCase{"ManifestNotWritable",
                   {"--manifest", "file/m.jsonl", "ok.gif"},
                   3,
                   "manifest not writable"}),
    [](const testing::TestParamInfo<StatusCase>& tested) {
      return std::string(tested.param.name);
    });

}  // namespace
}  // namespace tindrel
