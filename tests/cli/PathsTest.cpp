// File and folder names a shell or a careless join would break: tindrel-split takes them as they
// are, from the argument to the frame files, and names them back unchanged.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/GifBuilder.h"
#include "support/PngRead.h"
#include "support/TempDir.h"

namespace tindrel {
namespace {

namespace fs = std::filesystem;

// Two frames of 2 x 1: red, green; then green, blue.
std::vector<std::uint8_t> twoFrameGif() {
  return test::GifBuilder(2, 1)
      .globalPalette({{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}})
      .frame(test::frameFromRows(0, 0, {"12"}))
      .frame(test::frameFromRows(0, 0, {"23"}))
      .build();
}

const RgbaImage kFrames[2] = {{2, 1, {255, 0, 0, 255, 0, 255, 0, 255}},
                              {2, 1, {0, 255, 0, 255, 0, 0, 255, 255}}};

std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i)
    out += text;
  return out;
}

// A folder path of `levels` folders with names of `length` characters.
std::string deepFolder(int levels, std::size_t length) {
  std::string path;
  for (int i = 0; i < levels; ++i)
    path += (i ? "/" : "") + std::string(length, char('a' + i));
  return path;
}

struct PathCase {
  const char* name;
  std::string folder;  // where the GIF lies, relative to the test's folder; "" for there
  std::string gif;     // its file name
  std::string out;     // the -o folder
};

void PrintTo(const PathCase& c, std::ostream* out) {
  *out << c.name;
}

class Paths : public testing::TestWithParam<PathCase> {};

TEST_P(Paths, SplitEndToEndAndAreNamedBackUnchanged) {
  const PathCase& c = GetParam();
  test::TempDir dir;
  const std::string gif = c.folder.empty() ? c.gif : c.folder + "/" + c.gif;
  fs::create_directories(dir.path() / c.folder);
  {
    const std::vector<std::uint8_t> bytes = twoFrameGif();
    std::ofstream(dir.path() / gif, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }

  // "--" so that a name starting with a dash is a GIF, not an option.
  const test::ProgramOutcome outcome =
      test::runProgram(TINDREL_SPLIT_EXE, {"-o", c.out, "--", gif}, dir.path().string());

  const std::string folder = c.out + "/Split-" + c.gif;
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.out, gif + ": 2 frames written to " + folder + "\n");
  EXPECT_EQ(outcome.err, "");
  for (int i = 0; i < 2; ++i) {
    const fs::path png = dir.path() / folder / (std::to_string(i) + ".png");
    std::string error;
    EXPECT_EQ(test::compareRgba(kFrames[i], test::readPngFile(png.string(), &error)), "")
        << png << " " << error;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Names,
    Paths,
    testing::Values(PathCase{"Spaces", "my gifs", " cat  in a hat .gif", "split here"},
                    PathCase{"Quotes", "it's", "say \"cheese\" 'n' `run`.gif", "o'ut \"put\""},
                    PathCase{"NonAscii", "bilder ä", "ünïcødé 猫 🐈.gif", "außen"},
                    PathCase{"LeadingDashes", "-in", "-cat.gif", "-out"},
                    PathCase{"ShellAndSeparatorCharacters", "$HOME",
                             "*?[a]; & | \\back\\slash $(x).gif", "."},
                    PathCase{"ControlCharacters", "", "tab\there\nnew line.gif", "out"},
                    // "Split-" and the name fill the 255 bytes a file name may have.
                    PathCase{"LongestName", "", std::string(245, 'n') + ".gif", "out"},
                    PathCase{"LongestNonAsciiName", "", repeated("é", 122) + ".gif", "out"},
                    PathCase{"DeepFolders", deepFolder(12, 200), "cat.gif", deepFolder(6, 250)}),
    [](const testing::TestParamInfo<PathCase>& tested) { return std::string(tested.param.name); });

// A name so long that "Split-" pushes it past what a folder name may be: a failure with the
// system's reason, nothing written, the other GIF split all the same.
TEST(PathsTooLong, AFolderNamePastTheLimitIsReportedAndTheOthersSplit) {
  test::TempDir dir;
  const std::string longName = std::string(250, 'n') + ".gif";
  for (const std::string& name : {longName, std::string("short.gif")}) {
    const std::vector<std::uint8_t> bytes = twoFrameGif();
    std::ofstream(dir / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  const test::ProgramOutcome outcome = test::runProgram(
      TINDREL_SPLIT_EXE, {"-o", "out", longName, "short.gif"}, dir.path().string());
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(
      outcome.err.find("out/Split-" + longName + ": folder not writable (File name too long)"),
      std::string::npos)
      << outcome.err;
  EXPECT_EQ(outcome.out, "short.gif: 2 frames written to out/Split-short.gif\n");
}

}  // namespace
}  // namespace tindrel
