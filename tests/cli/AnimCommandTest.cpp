// tindrel-split on animated PNG and WebP: named files of every format, and -r picking them out of
// a tree by name and passing over still pictures by content.
#include <gtest/gtest.h>
#include <webp/encode.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/record/FramesRecord.h"
#include "engine/record/RecordReading.h"
#include "support/ChildProcess.h"
#include "support/PngRead.h"
#include "support/TempDir.h"

namespace tindrel {
namespace {

namespace fs = std::filesystem;

fs::path animDir() {
  return fs::path(test::corpusDir()) / "anim";
}

std::string copyTo(const fs::path& from, const fs::path& to) {
  fs::create_directories(to.parent_path());
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
  return to.string();
}

// A 2 x 2 still lossless WebP (VP8L, no animation).
void writeStillWebp(const fs::path& to) {
  const std::uint8_t rgba[] = {10, 20, 30, 255, 40, 50, 60, 128, 70, 80, 90, 0, 1, 2, 3, 4};
  std::uint8_t* encoded = nullptr;
  const std::size_t size = WebPEncodeLosslessRGBA(rgba, 2, 2, 8, &encoded);
  ASSERT_GT(size, 0u);
  fs::create_directories(to.parent_path());
  std::ofstream(to, std::ios::binary).write(reinterpret_cast<const char*>(encoded), long(size));
  WebPFree(encoded);
}

struct NamedCase {
  const char* name;    // as copied into the test folder
  fs::path source;     // what is copied there; empty: a still WebP is made
  std::size_t frames;  // expected in Split-<name>
  const char* format;  // the record's source.format
};

void PrintTo(const NamedCase& c, std::ostream* out) {
  *out << c.name;
}

class AnimNamedOnCommandLine : public testing::TestWithParam<NamedCase> {};

// Whatever the file's name says, its bytes decide; a still picture named on purpose is split.
TEST_P(AnimNamedOnCommandLine, IsSplitWithItsFormatRecorded) {
  const NamedCase& c = GetParam();
  test::TempDir dir;
  if (c.source.empty())
    writeStillWebp(dir / c.name);
  else
    copyTo(c.source, dir / c.name);
  const test::ProgramOutcome outcome =
      test::runProgram(TINDREL_SPLIT_EXE, {"-q", "-o", "out", c.name}, dir.path().string());
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  std::string why;
  const auto record =
      readFramesRecord((fs::path(dir / "out") / ("Split-" + std::string(c.name))).string(), &why);
  ASSERT_TRUE(record) << why;
  EXPECT_EQ(record->frames.size(), c.frames);
  EXPECT_EQ(record->sourceFormat, c.format);
  EXPECT_EQ(outcome.out.find("skipped"), std::string::npos) << outcome.out;
}

INSTANTIATE_TEST_SUITE_P(
    Formats,
    AnimNamedOnCommandLine,
    testing::Values(
        NamedCase{"a.png", animDir() / "generated/p03.png", 4, "apng"},
        NamedCase{"lossy.webp", animDir() / "encoded/muybridge-lossy.webp", 40, "webp"},
        NamedCase{"really-webp.gif", animDir() / "encoded/muybridge-lossy.webp", 40, "webp"},
        NamedCase{"still.png", animDir() / "expected/p03.png/0.png", 1, "png"},
        NamedCase{"still.webp", {}, 1, "webp"},
        NamedCase{"anim.avif", animDir() / "avif/f13-420-8b-f.avif", 8, "avif"},
        NamedCase{"really-avif.gif", animDir() / "avif/f00-422-8b-l-ap.avif", 7, "avif"},
        NamedCase{"still-12-bit.avif", animDir() / "avif/f08-420-12b-l.avif", 1, "avif"}),
    [](const testing::TestParamInfo<NamedCase>& param) {
      std::string id = param.param.name;
      for (char& ch : id)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
          ch = '_';
      return id;
    });

// An AVIF's record: delays in whole milliseconds from its timescale (4/30 s is 133 ms, as the
// browser reports it), played forever; --info gives the same record without writing.
TEST(AnimAvif, RecordTimesFramesAsTheBrowser) {
  test::TempDir dir;
  copyTo(animDir() / "avif/f03-400-8b-f.avif", dir / "a.avif");
  const test::ProgramOutcome outcome =
      test::runProgram(TINDREL_SPLIT_EXE, {"-q", "-o", "out", "a.avif"}, dir.path().string());
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  std::string why;
  const auto record = readFramesRecord(dir / "out/Split-a.avif", &why);
  ASSERT_TRUE(record) << why;
  std::vector<std::uint32_t> delays;
  for (const auto& frame : record->frames)
    delays.push_back(frame.delayMs);
  EXPECT_EQ(delays, (std::vector<std::uint32_t>{200, 133, 66, 200}));
  EXPECT_EQ(record->loopCount, std::optional<std::uint32_t>(0));
  const test::ProgramOutcome info =
      test::runProgram(TINDREL_SPLIT_EXE, {"--info", "a.avif"}, dir.path().string());
  ASSERT_EQ(info.status, 0) << info.err;
  EXPECT_NE(info.out.find("\"format\": \"avif\""), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("\"delayMs\": 133"), std::string::npos) << info.out;
}

// -r takes the four formats in any case of extension, passes over still PNG, WebP and AVIF pictures
// (one summary line for all of them, none each) and over other names.
TEST(AnimRecursive, TakesAnimationsAndCountsStillPicturesOnce) {
  test::TempDir dir;
  copyTo(fs::path(test::corpusDir()) / "real/animated-red-blue.gif", dir / "in/a.GIF");
  copyTo(animDir() / "generated/p03.png", dir / "in/b.APNG");
  copyTo(animDir() / "encoded/muybridge-lossless.webp", dir / "in/deep/c.WebP");
  copyTo(animDir() / "expected/p03.png/0.png", dir / "in/deep/still.png");
  copyTo(animDir() / "expected/p03.png/1.png", dir / "in/still2.PNG");
  writeStillWebp(dir / "in/still.webp");
  copyTo(animDir() / "avif/f07-400-8b-f.avif", dir / "in/deep/d.AVIF");
  copyTo(animDir() / "avif/f17-400-12b-l.avif", dir / "in/still.avif");
  copyTo(animDir() / "generated/p03.png", dir / "in/skip-by-name.txt");

  const test::ProgramOutcome outcome =
      test::runProgram(TINDREL_SPLIT_EXE, {"-q", "-r", "-o", "out", "in"}, dir.path().string());
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_NE(outcome.out.find("4 still PNG/WebP/AVIF images skipped"), std::string::npos)
      << outcome.out;
  EXPECT_EQ(outcome.out.find("still.png"), std::string::npos) << "no line per skipped file";
  std::size_t splits = 0;
  for (const auto& entry : fs::recursive_directory_iterator(dir / "out")) {
    if (entry.path().filename() != FramesRecord::kFileName)
      continue;
    ++splits;
    const std::string folder = entry.path().parent_path().filename().string();
    EXPECT_TRUE(folder == "Split-a.GIF" || folder == "Split-b.APNG" || folder == "Split-c.WebP" ||
                folder == "Split-d.AVIF")
        << folder;
  }
  EXPECT_EQ(splits, 4u);

  // A second pass over the output: every frame written is a still PNG, none is split again.
  const test::ProgramOutcome again =
      test::runProgram(TINDREL_SPLIT_EXE, {"-q", "-r", "-o", "again", "out"}, dir.path().string());
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_FALSE(fs::exists(dir / "again") && !fs::is_empty(dir / "again")) << again.out;
  EXPECT_NE(again.out.find("still PNG/WebP/AVIF images skipped"), std::string::npos) << again.out;
}

}  // namespace
}  // namespace tindrel
