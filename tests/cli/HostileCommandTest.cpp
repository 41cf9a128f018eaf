// tindrel-split given bad files and failing disks: each failure is reported with its reason and
// the exit status says so; no torn PNG sits under a frame's name and no temporary file is left.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "engine/png/PngWriter.h"
#include "engine/record/FramesRecord.h"
#include "engine/record/SplitDescription.h"
#include "engine/split/SplitFolder.h"
#include "support/ChildProcess.h"
#include "support/GifBuilder.h"
#include "support/PngRead.h"
#include "support/TempDir.h"
#include "tindrel/Engine.h"

namespace tindrel {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint16_t kSide = 64;

std::vector<test::Rgb> greyRamp() {
  std::vector<test::Rgb> colours;
  for (int i = 0; i < 256; ++i)
    colours.push_back({std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i * 7)});
  return colours;
}

// Frame 0 is one colour (a PNG of about a hundred bytes), frame 1 noise over 256 colours (some
// kilobytes), so a file size limit between the two stops the second write half-way.
std::vector<std::uint8_t> framePixels(int frame) {
  std::vector<std::uint8_t> pixels(std::size_t(kSide) * kSide, 7);
  std::uint32_t noise = 12345;
  if (frame == 1) {
    for (std::uint8_t& pixel : pixels) {
      noise = noise * 1103515245u + 12345u;
      pixel = std::uint8_t(noise >> 16);
    }
  }
  return pixels;
}

Bytes smallAndBigFrames() {
  test::GifBuilder gif(kSide, kSide);
  gif.globalPalette(greyRamp());
  for (int f = 0; f < 2; ++f) {
    test::BuiltFrame frame;
    frame.width = kSide;
    frame.height = kSide;
    frame.indices = framePixels(f);
    gif.frame(frame);
  }
  return gif.build();
}

RgbaImage expectedFrame(int frame) {
  const std::vector<test::Rgb> colours = greyRamp();
  RgbaImage image{kSide, kSide, {}};
  for (const std::uint8_t index : framePixels(frame))
    image.pixels.insert(image.pixels.end(),
                        {colours[index][0], colours[index][1], colours[index][2], 255});
  return image;
}

void writeBytes(const fs::path& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Every file in the folder is <i>.png holding frame i whole (folders are the test's own), but
// the record and the marker a failed split leaves naming its GIF.
void expectOnlyWholeFrames(const fs::path& folder) {
  ASSERT_TRUE(fs::is_directory(folder)) << folder;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_directory() || name == FramesRecord::kFileName || name == SplitFolder::kMarkerName)
      continue;
    ASSERT_TRUE(name == "0.png" || name == "1.png") << "left behind: " << name;
    std::string error;
    const RgbaImage png = test::readPngFile(entry.path().string(), &error);
    EXPECT_EQ(error, "") << name << " is torn";
    EXPECT_EQ(test::compareRgba(expectedFrame(name == "1.png"), png), "") << name;
  }
}

class HostileCommand : public testing::Test {
 protected:
  void SetUp() override {
    // Open to the ordinary user some cases run as.
    fs::permissions(dir_.path(), fs::perms(0777));
    writeBytes(dir_ / "cat.gif", smallAndBigFrames());
  }
  void TearDown() override {
    std::error_code ignored;  // a link loop is not a folder
    for (const auto& entry : fs::recursive_directory_iterator(dir_.path()))
      if (entry.is_directory(ignored))
        fs::permissions(entry.path(), fs::perms(0777));
  }

  test::ProgramOutcome split(const std::vector<std::string>& args,
                             const std::function<bool()>& beforeExec = {}) {
    // Some cases run as nobody, who may not reach the build folder.
    return test::runProgram(test::programForAnyUser(TINDREL_SPLIT_EXE), args, dir_.path().string(),
                            beforeExec);
  }

  test::TempDir dir_;
};

TEST_F(HostileCommand, BadFilesAmongGoodOnesAreReportedWithTheirReasonAndTheGoodOnesSplit) {
  writeBytes(dir_ / "empty.gif", {});
  writeBytes(dir_ / "picture.gif", encodePng(expectedFrame(0)));
  writeBytes(dir_ / "photo.gif",
             {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0xFF, 0xD9});
  {
    test::BuiltFrame dot = test::frameFromRows(0, 0, {"1"});
    writeBytes(
        dir_ / "bomb.gif",
        test::GifBuilder(65535, 65535).globalPalette({{0, 0, 0}, {9, 9, 9}}).frame(dot).build());
  }
  fs::create_directory(dir_ / "folder.gif");
  writeBytes(dir_ / "locked.gif", smallAndBigFrames());
  fs::permissions(dir_ / "locked.gif", fs::perms::none);
  fs::create_symlink("loop2.gif", dir_ / "loop.gif");
  fs::create_symlink("loop.gif", dir_ / "loop2.gif");
  fs::create_directory(dir_ / "shut");
  writeBytes(dir_ / "shut/in.gif", smallAndBigFrames());
  fs::permissions(dir_ / "shut", fs::perms::none);
  fs::create_directory(dir_ / "out");
  fs::permissions(dir_ / "out", fs::perms(0777));

  // As an ordinary user, so that the file without read permission stays unreadable.
  const test::ProgramOutcome outcome =
      split({"-o", "out", "empty.gif", "picture.gif", "cat.gif", "photo.gif", "bomb.gif",
             "folder.gif", "locked.gif", "loop.gif", "shut/in.gif", "gone.gif"},
            test::dropRoot);

  EXPECT_EQ(outcome.status, 1) << outcome.err;
  // A PNG named .gif is told by its bytes: a still picture named on the command line is one frame.
  EXPECT_EQ(outcome.out,
            "picture.gif: 1 frames written to out/Split-picture.gif\n"
            "cat.gif: 2 frames written to out/Split-cat.gif\n");
  expectOnlyWholeFrames(dir_.path() / "out/Split-cat.gif");
  // Each with its own reason: the words a person needs to act on it.
  struct Reason {
    const char* gif;
    const char* text;
  };
  for (const Reason& r :
       {Reason{"empty.gif", "not a readable image (empty file)"},
        Reason{"photo.gif", "not a readable image (not a GIF file)"},
        Reason{"bomb.gif",
               "image too large: 65535 \u00d7 65535 pixels, the limit is 100 "
               "million"},
        Reason{"folder.gif", "not a readable image (is a folder, not a file)"},
        Reason{"locked.gif", "not a readable image (permission denied)"},
        Reason{"loop.gif", "not a readable image (too many levels of symbolic links)"},
        Reason{"shut/in.gif", "not a readable image (permission denied)"},
        Reason{"gone.gif", "file does not exist"}}) {
    EXPECT_TRUE(
        contains(outcome.err, std::string("tindrel-split: ") + r.gif + ": " + r.text + "\n"))
        << r.gif << " should be reported as " << r.text << ", stderr:\n"
        << outcome.err;
    EXPECT_FALSE(fs::exists(dir_.path() / "out" / ("Split-" + fs::path(r.gif).filename().string())))
        << "no folder for " << r.gif;
  }
}

struct WriteFailureCase {
  const char* name;
  void (*arrange)(const fs::path& out);  // out/Split-cat.gif exists, empty
  bool ordinaryUser;
  rlim_t fileSizeLimit;              // RLIM_INFINITY: none
  std::vector<std::string> reason;   // parts of what stderr says
  std::vector<std::string> written;  // frames whole afterwards
};

void PrintTo(const WriteFailureCase& c, std::ostream* out) {
  *out << c.name;
}

class WriteFailure : public HostileCommand, public testing::WithParamInterface<WriteFailureCase> {};

TEST_P(WriteFailure, IsReportedAndLeavesOnlyWholeFrames) {
  const WriteFailureCase& c = GetParam();
  const fs::path folder = dir_.path() / "out/Split-cat.gif";
  fs::create_directories(folder);
  fs::permissions(dir_.path() / "out", fs::perms(0777));
  fs::permissions(folder, fs::perms(0777));
  c.arrange(dir_.path() / "out");

  const test::ProgramOutcome outcome = split({"-o", "out", "cat.gif"}, [&] {
    if (c.fileSizeLimit != RLIM_INFINITY) {
      // A full disk fails write() with ENOSPC; past the limit it fails with EFBIG, as the
      // program ignores SIGXFSZ itself. Either way the writer sees a short write mid-file.
      const rlimit limit{c.fileSizeLimit, c.fileSizeLimit};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
        return false;
    }
    return !c.ordinaryUser || test::dropRoot();
  });

  EXPECT_EQ(outcome.status, 1) << outcome.err;
  EXPECT_EQ(outcome.out, "") << "a GIF with a frame not written is not reported as split";
  for (const std::string& part : c.reason)
    EXPECT_TRUE(contains(outcome.err, part)) << "no \"" << part << "\" in:\n" << outcome.err;
  if (!fs::exists(folder))
    return;
  expectOnlyWholeFrames(folder);
  for (const std::string& frame : c.written)
    EXPECT_TRUE(fs::is_regular_file(folder / frame)) << frame;
}

INSTANTIATE_TEST_SUITE_P(
    Cases,
    WriteFailure,
    testing::Values(WriteFailureCase{"DestinationNotWritable",
                                     [](const fs::path& out) {
                                       fs::remove(out / "Split-cat.gif");
                                       fs::permissions(out, fs::perms(0555));
                                     },
                                     true,
                                     RLIM_INFINITY,
                                     {"out/Split-cat.gif: folder not writable (Permission denied)"},
                                     {}},
                    WriteFailureCase{"FolderNotWritable",
                                     [](const fs::path& out) {
                                       fs::permissions(out / "Split-cat.gif", fs::perms(0555));
                                     },
                                     true,
                                     RLIM_INFINITY,
                                     {"out/Split-cat.gif: folder not writable (Permission denied)"},
                                     {}},
                    WriteFailureCase{"FileSizeLimitReachedMidWrite",
                                     [](const fs::path&) {},
                                     false,
                                     2048,
                                     {"out/Split-cat.gif/1.png: ", "File too large"},
                                     {"0.png"}},
                    WriteFailureCase{
                        "FrameNameTakenByAFolder",
                        [](const fs::path& out) {
                          // In an earlier stopped split of this GIF (its marker
                          // names it), so that it is redone in place.
                          fs::create_directories(out / "Split-cat.gif/1.png/in-the-way");
                          const FramesRecord cat =
                              describeSplit(FrameImage::open(out / "../cat.gif"), "cat.gif");
                          std::ofstream(out / "Split-cat.gif" / SplitFolder::kMarkerName)
                              << cat.sourceBytes << ' ' << cat.sourceSha256 << '\n';
                        },
                        false,
                        RLIM_INFINITY,
                        {"out/Split-cat.gif/1.png: ", "Is a directory"},
                        {"0.png"}}),
    [](const testing::TestParamInfo<WriteFailureCase>& tested) {
      return std::string(tested.param.name);
    });

}  // namespace
}  // namespace tindrel
