// Every frame of every animated PNG, WebP and AVIF of the corpus against the frames a browser
// composes (anim/expected/<file name>/), with the timing and loop count it reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/anim/AnimCursor.h"
#include "engine/anim/AnimFile.h"
#include "engine/input/OpenAnimation.h"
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
  for (const char* folder : {"generated", "encoded", "avif"}) {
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

std::string testName(const testing::TestParamInfo<std::string>& tested) {
  std::string id = fs::path(tested.param).filename().string();
  for (char& c : id) {
    if (!std::isalnum(static_cast<unsigned char>(c)))
      c = '_';
  }
  return id;
}

// The text after "key": in the record, blanks skipped ("" when the key is missing). A plain
// search: std::regex draws GCC warnings in sanitizer builds.
std::string jsonValue(const std::string& json, const std::string& key) {
  const std::size_t at = json.find("\"" + key + "\"");
  if (at == std::string::npos)
    return {};
  std::size_t from = json.find(':', at);
  if (from == std::string::npos)
    return {};
  from = json.find_first_not_of(" \n\t", from + 1);
  return from == std::string::npos ? std::string() : json.substr(from);
}

long jsonNumber(const std::string& json, const std::string& key) {
  const std::string value = jsonValue(json, key);
  return !value.empty() && std::isdigit(static_cast<unsigned char>(value[0])) ? std::stol(value)
                                                                              : -1;
}

// durations_ms as listed; a still image's null counts as 0.
std::vector<long> jsonDurations(const std::string& json) {
  std::vector<long> out;
  const std::string value = jsonValue(json, "durations_ms");
  if (value.empty() || value[0] != '[')
    return out;
  std::istringstream list(value.substr(1, value.find(']') - 1));
  std::string item;
  while (std::getline(list, item, ',')) {
    const std::size_t digit = item.find_first_of("0123456789");
    out.push_back(digit == std::string::npos ? 0 : std::stol(item.substr(digit)));
  }
  return out;
}

// The browser's repetitionCount in the GIF terms loopCount() uses.
std::string expectedLoop(const std::string& json) {
  if (jsonValue(json, "repetitionCount").rfind("\"infinite\"", 0) == 0)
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
  EXPECT_EQ(file->animated(), jsonValue(json, "animated").rfind("true", 0) == 0);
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

// Frames decoded ahead on other threads are the frames decoded in place, through walks in
// order, jumps that leave frames asked for ahead unused, and steps back.
TEST_P(AnimBrowserFrames, DecodingAheadChangesNoFrame) {
  std::shared_ptr<const AnimFile> file;
  ASSERT_TRUE(openAnimationFile((animDir() / GetParam()).string(), file));
  const std::size_t n = file->frameCount();
  std::vector<std::size_t> walk;
  for (std::size_t i = 0; i < n; ++i)
    walk.push_back(i);
  for (std::size_t i : {n / 2, n / 2 + 1, n / 2 + 2, std::size_t(1), std::size_t(2), n - 1,
                        std::size_t(0), n / 3, n / 3 + 1})
    walk.push_back(std::min(i, n - 1));
  AnimCursor inPlace(file, 0), ahead(file, 0);
  inPlace.allowDecodeAhead(false);
  for (std::size_t i : walk)
    ASSERT_EQ(ahead.compose(i).pixels, inPlace.compose(i).pixels) << GetParam() << " frame " << i;
}

INSTANTIATE_TEST_SUITE_P(Corpus, AnimBrowserFrames, testing::ValuesIn(animSources()), testName);

}  // namespace
}  // namespace tindrel
