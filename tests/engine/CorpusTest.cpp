// Frames of every corpus GIF against the frames a browser composes (expected/<name>/), and
// every other corpus GIF opened without a crash.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/PngRead.h"
#include "tindrel/FrameImage.h"

namespace tindrel {
namespace {

namespace fs = std::filesystem;

// Turns the corpus folder into two parameterised suites when the test program registers its tests.
// A name with a folder under expected/ is looked up in these three folders in order, opened, and
// compared with its PNGs frame by frame; the remaining GIFs must open with consistent frames or
// fail with a reason. expectedNames() feeds both suites, so adding a folder under expected/ moves
// a GIF from the second to the first. Where a frame has a palette form, both suites expand it and
// require the same pixels as the RGBA form.
const char* const kSourceFolders[] = {"real", "edge", "conformance/serenity"};

// A missing expected/ folder gives an empty list, where directory_iterator would throw.
std::vector<std::string> expectedNames() {
  std::vector<std::string> names;
  const fs::path folder = fs::path(test::corpusDir()) / "expected";
  if (!fs::is_directory(folder))
    return names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.is_directory())
      names.push_back(entry.path().filename().string());
  }
  // Directory order is unspecified, so sorting keeps the test order the same on every machine.
  std::sort(names.begin(), names.end());
  return names;
}

// The first folder holding the name wins; an empty path means none does, which the test reports.
fs::path sourceOf(const std::string& name) {
  for (const char* folder : kSourceFolders) {
    const fs::path path = fs::path(test::corpusDir()) / folder / (name + ".gif");
    if (fs::exists(path))
      return path;
  }
  return {};
}

// Takes the first match of the quoted key, so "width" does not match "canvasWidth". A missing key
// or an unreadable frames.json gives -1, which no real count equals.
long jsonNumber(const std::string& json, const std::string& key) {
  std::smatch match;
  if (!std::regex_search(json, match, std::regex("\"" + key + "\"\\s*:\\s*(\\d+)")))
    return -1;
  return std::stol(match[1]);
}

// RGBA from the palette form, to check both describe the same pixels.
RgbaImage expand(const IndexedImage& indexed) {
  RgbaImage out;
  out.width = indexed.width;
  out.height = indexed.height;
  for (const std::uint8_t i : indexed.indices) {
    // An index outside the palette gives an empty image, so the caller's comparison fails instead
    // of this loop reading past the table.
    if (i >= indexed.palette.size())
      return {};
    out.pixels.insert(out.pixels.end(), indexed.palette[i].begin(), indexed.palette[i].end());
  }
  return out;
}

// gtest accepts only letters, digits and underscores here: "real/a-b.gif" becomes "real_a_b_gif".
// Names must stay unique after that, so two files may not differ in punctuation alone.
std::string testName(const testing::TestParamInfo<std::string>& tested) {
  std::string id = tested.param;
  for (char& c : id) {
    if (!std::isalnum(static_cast<unsigned char>(c)))
      c = '_';
  }
  return id;
}

class BrowserFrames : public testing::TestWithParam<std::string> {};

TEST_P(BrowserFrames, MatchEveryFrame) {
  const std::string name = GetParam();
  const fs::path expected = fs::path(test::corpusDir()) / "expected" / name;
  const fs::path source = sourceOf(name);
  ASSERT_FALSE(source.empty()) << "no GIF for " << name;
  std::ifstream jsonFile(expected / "frames.json");
  std::stringstream json;
  json << jsonFile.rdbuf();

  FrameImage image = FrameImage::open(source.string());
  ASSERT_TRUE(image.loadResult()) << image.loadResult().reason();
  // Fatal, because the loop below runs to the image's own count and would leave surplus expected
  // frames unchecked.
  ASSERT_EQ(long(image.frameCount()), jsonNumber(json.str(), "frameCount"));
  EXPECT_EQ(long(image.width()), jsonNumber(json.str(), "width"));
  EXPECT_EQ(long(image.height()), jsonNumber(json.str(), "height"));

  for (std::size_t i = 0; i < image.frameCount(); ++i) {
    image.selectActiveFrame(i);
    std::string error;
    const RgbaImage want =
        test::readPngFile((expected / (std::to_string(i) + ".png")).string(), &error);
    ASSERT_TRUE(error.empty()) << error;
    const RgbaImage& got = image.activeFrame();
    ASSERT_EQ(test::compareRgba(want, got), "") << name << " frame " << i;
    // Null means the frame has no palette form, which is not a failure here.
    if (const IndexedImage* indexed = image.activeFrameIndexed()) {
      const RgbaImage expanded = expand(*indexed);
      ASSERT_EQ(expanded.pixels, got.pixels) << name << " frame " << i << ": palette form differs";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, BrowserFrames, testing::ValuesIn(expectedNames()), testName);

// Files a browser refuses (no expected/ folder) and the pygif suite: each either opens with
// frames of the canvas size or says why not; none crashes.
std::vector<std::string> otherGifs() {
  std::vector<std::string> paths;
  const std::vector<std::string> withFrames = expectedNames();
  for (const char* folder : {"real", "edge", "conformance/serenity", "conformance/pygif"}) {
    const fs::path dir = fs::path(test::corpusDir()) / folder;
    if (!fs::is_directory(dir))
      continue;
    for (const auto& entry : fs::directory_iterator(dir)) {
      if (entry.path().extension() != ".gif")
        continue;
      const std::string stem = entry.path().stem().string();
      // The pygif folder is taken whole, since sourceOf() does not search it and a shared name
      // would otherwise go untested.
      if (std::string(folder) != "conformance/pygif" &&
          std::find(withFrames.begin(), withFrames.end(), stem) != withFrames.end()) {
        continue;
      }
      // Relative to the corpus, so the test name shows the folder but not where the corpus lies.
      paths.push_back((fs::path(folder) / entry.path().filename()).string());
    }
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

class OtherGifs : public testing::TestWithParam<std::string> {};

TEST_P(OtherGifs, OpenWithSaneFramesOrAReason) {
  FrameImage image = FrameImage::open((fs::path(test::corpusDir()) / GetParam()).string());
  if (!image.loadResult()) {
    EXPECT_FALSE(image.loadResult().reason().empty());
    EXPECT_EQ(image.frameCount(), 0u);
    EXPECT_EQ(image.width(), 0u);
    EXPECT_EQ(image.activeFrame().pixels.size(), 0u);
    return;
  }
  // With no frames the loop below would pass without checking anything.
  ASSERT_GT(image.frameCount(), 0u);
  // Backwards, as the split walks.
  for (std::size_t i = image.frameCount(); i-- > 0;) {
    // The loop tests i before lowering it: 3 frames are visited as 2, 1, 0, and the unsigned index
    // does not wrap inside the body.
    image.selectActiveFrame(i);
    const RgbaImage& frame = image.activeFrame();
    ASSERT_EQ(frame.width, image.width());
    ASSERT_EQ(frame.height, image.height());
    ASSERT_EQ(frame.pixels.size(), std::size_t(frame.width) * frame.height * 4);
    if (const IndexedImage* indexed = image.activeFrameIndexed()) {
      ASSERT_EQ(expand(*indexed).pixels, frame.pixels) << "frame " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, OtherGifs, testing::ValuesIn(otherGifs()), testName);

}  // namespace
}  // namespace tindrel
