// Every frame of every animated PNG and WebP of the corpus against the frames a browser composes
// (anim/expected/<file name>/), with the timing and loop count it reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/anim/AnimCursor.h"
#include "engine/anim/AnimFile.h"
#include "support/PngRead.h"

namespace tindrel {
namespace {

namespace fs = std::filesystem;

fs::path animDir() {
  return fs::path(test::corpusDir()) / "anim";
}

// "generated/p00.png", ... : every source that has browser frames.
std::vector<std::string> animSources() {
  std::vector<std::string> names;
  for (const char* folder : {"generated", "encoded"}) {
    const fs::path dir = animDir() / folder;
    if (!fs::is_directory(dir))
      continue;
    for (const auto& entry : fs::directory_iterator(dir)) {
      if (fs::is_directory(animDir() / "expected" / entry.path().filename()))
        names.push_back((fs::path(folder) / entry.path().filename()).string());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string testName(const testing::TestParamInfo<std::string>& info) {
  std::string id = fs::path(info.param).filename().string();
  for (char& c : id) {
    if (!std::isalnum(static_cast<unsigned char>(c)))
      c = '_';
  }
  return id;
}

long jsonNumber(const std::string& json, const std::string& key) {
  std::smatch match;
  if (!std::regex_search(json, match, std::regex("\"" + key + "\"\\s*:\\s*(\\d+)")))
    return -1;
  return std::stol(match[1]);
}

// durations_ms as listed; a still image's null counts as 0.
std::vector<long> jsonDurations(const std::string& json) {
  std::vector<long> out;
  std::smatch match;
  if (!std::regex_search(json, match, std::regex("\"durations_ms\"\\s*:\\s*\\[([^\\]]*)\\]")))
    return out;
  const std::string list = match[1];
  const std::regex item("(\\d+|null)");
  for (auto it = std::sregex_iterator(list.begin(), list.end(), item); it != std::sregex_iterator();
       ++it)
    out.push_back((*it)[1] == "null" ? 0 : std::stol((*it)[1]));
  return out;
}

// The browser's repetitionCount in the GIF terms loopCount() uses.
std::string expectedLoop(const std::string& json) {
  std::smatch match;
  if (std::regex_search(json, match, std::regex("\"repetitionCount\"\\s*:\\s*\"infinite\"")))
    return "0";
  const long n = jsonNumber(json, "repetitionCount");
  return n == 0 ? "once" : std::to_string(n);
}

std::string loopText(const std::optional<std::uint32_t>& loop) {
  return loop ? std::to_string(*loop) : "once";
}

class AnimBrowserFrames : public testing::TestWithParam<std::string> {};

TEST_P(AnimBrowserFrames, MatchEveryFrameAndTiming) {
  const fs::path source = animDir() / GetParam();
  const fs::path expected = animDir() / "expected" / source.filename();
  std::ifstream jsonFile(expected / "frames.json");
  std::stringstream buffer;
  buffer << jsonFile.rdbuf();
  const std::string json = buffer.str();

  std::shared_ptr<const AnimFile> file;
  const Result opened = openAnimationFile(source.string(), file);
  ASSERT_TRUE(opened) << opened.reason();
  EXPECT_EQ(file->endsEarly(), "");
  EXPECT_EQ(file->animated(), json.find("\"animated\": true") != std::string::npos);
  ASSERT_EQ(long(file->frameCount()), jsonNumber(json, "frameCount"));
  EXPECT_EQ(long(file->width()), jsonNumber(json, "width"));
  EXPECT_EQ(long(file->height()), jsonNumber(json, "height"));
  EXPECT_EQ(loopText(file->loopCount()), expectedLoop(json));
  const std::vector<long> durations = jsonDurations(json);
  ASSERT_EQ(durations.size(), file->frameCount());
  for (std::size_t i = 0; i < file->frameCount(); ++i)
    EXPECT_EQ(long(file->frameDelayMs(i)), durations[i]) << "frame " << i;

  // Forward, as a split walks, then backwards on a second cursor: random access restarts from a
  // frame that needs no history and must give the same pictures.
  AnimCursor forward(file);
  std::vector<RgbaImage> composed;
  for (std::size_t i = 0; i < file->frameCount(); ++i) {
    std::string error;
    const RgbaImage want =
        test::readPngFile((expected / (std::to_string(i) + ".png")).string(), &error);
    ASSERT_TRUE(error.empty()) << error;
    composed.push_back(forward.compose(i));
    EXPECT_EQ(test::compareRgba(want, composed.back()), "") << GetParam() << " frame " << i;
  }
  EXPECT_EQ(forward.framesDecoded(), file->frameCount()) << "a forward walk decodes each once";
  AnimCursor backward(file);
  for (std::size_t i = file->frameCount(); i-- > 0;)
    EXPECT_EQ(backward.compose(i).pixels, composed[i].pixels) << "frame " << i << " backwards";
}

INSTANTIATE_TEST_SUITE_P(Corpus, AnimBrowserFrames, testing::ValuesIn(animSources()), testName);

}  // namespace
}  // namespace tindrel
