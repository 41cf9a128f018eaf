// The pygif suite: each case's .conf names the frames it expects. Where pygif folds images
// without a control extension into the next frame, only the file's last frame compares; cases
// that list no frames may be refused with a reason (see the corpus README). pygif clips a first
// frame to the screen where browsers grow the canvas: then its frames equal our top-left part.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/PngRead.h"
#include "tindrel/FrameImage.h"

namespace tindrel {
namespace {

namespace fs = std::filesystem;

const char* const kFoldedCases[] = {"images-combine",
                                    "images-overlap",
                                    "high-color",
                                    "animation-multi-image",
                                    "animation-multi-image-explicit-zero-delay",
                                    "dispose-restore-previous"};

// giflib refuses LZW code sizes above 8, like browsers do: the frame stays, painting nothing.
const char* const kCodeSizeAbove8[] = {"max-codes"};

template <std::size_t N>
bool listed(const char* const (&list)[N], const std::string& name) {
  return std::find(std::begin(list), std::end(list), name) != std::end(list);
}

fs::path suiteDir() {
  return fs::path(test::corpusDir()) / "conformance" / "pygif";
}

std::string trim(const std::string& s) {
  const auto begin = s.find_first_not_of(" \t\r");
  if (begin == std::string::npos)
    return {};
  return s.substr(begin, s.find_last_not_of(" \t\r") - begin + 1);
}

// section -> key -> value
using Conf = std::map<std::string, std::map<std::string, std::string>>;

Conf readConf(const fs::path& path) {
  Conf conf;
  std::ifstream in(path);
  std::string line, section;
  while (std::getline(in, line)) {
    line = trim(line);
    if (line.empty() || line[0] == '#')
      continue;
    if (line.front() == '[' && line.back() == ']') {
      section = line.substr(1, line.size() - 2);
    } else if (const auto eq = line.find('='); eq != std::string::npos) {
      conf[section][trim(line.substr(0, eq))] = trim(line.substr(eq + 1));
    }
  }
  return conf;
}

std::vector<std::string> split(const std::string& list) {
  std::vector<std::string> out;
  std::stringstream in(list);
  std::string item;
  while (std::getline(in, item, ',')) {
    if (!trim(item).empty())
      out.push_back(trim(item));
  }
  return out;
}

RgbaImage expectedFrame(const std::map<std::string, std::string>& frame,
                        std::uint32_t width,
                        std::uint32_t height) {
  if (frame.count("image"))
    return test::readPngFile((suiteDir() / frame.at("image")).string());
  std::ifstream in(suiteDir() / frame.at("pixels"), std::ios::binary);
  RgbaImage out;
  out.width = width;
  out.height = height;
  out.pixels.assign(std::istreambuf_iterator<char>(in), {});
  return out;
}

RgbaImage topLeft(const RgbaImage& image, std::uint32_t width, std::uint32_t height) {
  RgbaImage out;
  out.width = width;
  out.height = height;
  for (std::uint32_t y = 0; y < height; ++y) {
    out.pixels.insert(out.pixels.end(), image.row(y), image.row(y) + std::size_t(width) * 4);
  }
  return out;
}

std::vector<std::string> caseNames() {
  std::vector<std::string> names;
  std::ifstream in(suiteDir() / "TESTS");
  std::string line;
  while (std::getline(in, line)) {
    if (!trim(line).empty())
      names.push_back(trim(line));
  }
  return names;
}

class Pygif : public testing::TestWithParam<std::string> {};

TEST_P(Pygif, MatchesExpectedFrames) {
  const std::string name = GetParam();
  Conf conf = readConf(suiteDir() / (name + ".conf"));
  auto& config = conf["config"];
  const std::vector<std::string> frames = split(config["frames"]);
  FrameImage image = FrameImage::open((suiteDir() / config["input"]).string());

  if (frames.empty()) {
    // May be refused, with a reason; if not, the frames must still be whole pictures.
    if (!image.loadResult()) {
      EXPECT_FALSE(image.loadResult().reason().empty());
    }
    for (std::size_t i = 0; i < image.frameCount(); ++i) {
      image.selectActiveFrame(i);
      EXPECT_EQ(image.activeFrame().pixels.size(), std::size_t(image.width()) * image.height() * 4);
    }
    return;
  }
  ASSERT_TRUE(image.loadResult()) << image.loadResult().reason();
  const std::uint32_t width = std::uint32_t(std::stoul(config["width"]));
  const std::uint32_t height = std::uint32_t(std::stoul(config["height"]));
  ASSERT_GE(image.width(), width);
  ASSERT_GE(image.height(), height);

  const bool folded = listed(kFoldedCases, name);
  if (!folded) {
    ASSERT_EQ(image.frameCount(), frames.size());
  }
  // Folded: our last frame against its last frame; otherwise frame by frame.
  const std::size_t first = folded ? frames.size() - 1 : 0;
  for (std::size_t i = first; i < frames.size(); ++i) {
    const std::size_t ours = folded ? image.frameCount() - 1 : i;
    image.selectActiveFrame(ours);
    RgbaImage want = expectedFrame(conf[frames[i]], width, height);
    if (listed(kCodeSizeAbove8, name))
      std::fill(want.pixels.begin(), want.pixels.end(), 0);
    const RgbaImage got = topLeft(image.activeFrame(), width, height);
    EXPECT_EQ(test::compareRgba(want, got), "") << name << " frame " << ours;
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus,
                         Pygif,
                         testing::ValuesIn(caseNames()),
                         [](const testing::TestParamInfo<std::string>& tested) {
                           std::string id = tested.param;
                           std::replace(id.begin(), id.end(), '-', '_');
                           return id;
                         });

}  // namespace
}  // namespace tindrel
