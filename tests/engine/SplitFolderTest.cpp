// Which folder a split may write into when the one of its name is already there, and what a
// split cleans out of the folder it takes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/split/FramesRecord.h"
#include "engine/split/GifSplit.h"
#include "engine/split/SplitFolder.h"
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

}  // namespace
}  // namespace tindrel
