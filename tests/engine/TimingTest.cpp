// Each frame's delay and the file's loop count, as the window's playback reads them.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/GifBuilder.h"
#include "tindrel/Engine.h"

namespace tindrel::test {
namespace {

// An empty delay switches the control flag off, while a delay of 0 keeps it on. The 0 from
// value_or only fills the field in the first case, so the flag is what tells the two apart.
BuiltFrame pixelWithDelay(std::optional<std::uint16_t> delay) {
  BuiltFrame frame = frameFromRows(0, 0, {"1"});
  frame.control = delay.has_value();
  frame.delay = delay.value_or(0);
  return frame;
}

TEST(Timing, DelaysComeFromEachFramesControlExtension) {
  GifBuilder gif(1, 1);
  gif.globalPalette({{0, 0, 0}, {255, 255, 255}});
  // The list gives frames 0 to 3 in order: a delay of 4, no control extension, an explicit 0, and
  // 65535, the largest value the 16-bit field holds.
  for (std::optional<std::uint16_t> delay : {std::optional<std::uint16_t>(4), {}, {0}, {65535}})
    gif.frame(pixelWithDelay(delay));
  const FrameImage image = FrameImage::fromBytes(gif.build());
  ASSERT_TRUE(image.loadResult()) << image.loadResult().reason();
  EXPECT_EQ(image.frameDelayCentiseconds(0), 4u);
  EXPECT_EQ(image.frameDelayCentiseconds(1), 0u) << "no control extension";
  EXPECT_EQ(image.frameDelayCentiseconds(2), 0u);
  EXPECT_EQ(image.frameDelayCentiseconds(3), 65535u);
  // Four frames make 3 the last valid index, so 4 must give 0 instead of failing, as must index 0
  // of an image with no frames.
  EXPECT_EQ(image.frameDelayCentiseconds(4), 0u) << "past the last frame";
  EXPECT_EQ(FrameImage().frameDelayCentiseconds(0), 0u) << "empty image";
}

// The result is an optional because 0 already means endless looping, so a file that plays once has
// to report nothing at all.
TEST(Timing, LoopCountComesFromTheLoopingExtension) {
  struct Case {
    const char* what;
    std::optional<std::uint16_t> written;
    std::string application;
    std::optional<std::uint16_t> expected;
  };
  // 700 needs both bytes of the count (2 * 256 + 188), so a reader that dropped one would fail.
  // The last row writes a well-formed count of 5 under a foreign name, which must not be taken for
  // a loop count.
  const Case cases[] = {
      {"none: plays once", std::nullopt, "", std::nullopt},
      {"zero: forever", 0, "NETSCAPE2.0", 0},
      {"three repeats", 3, "NETSCAPE2.0", 3},
      {"the older name", 700, "ANIMEXTS1.0", 700},
      {"another application", 5, "XMP DataXMP", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GifBuilder gif(1, 1);
    gif.globalPalette({{0, 0, 0}, {255, 255, 255}});
    if (c.written)
      gif.looping(*c.written, c.application);
    gif.frame(pixelWithDelay(10)).frame(pixelWithDelay(10));
    const FrameImage image = FrameImage::fromBytes(gif.build());
    ASSERT_TRUE(image.loadResult()) << image.loadResult().reason();
    EXPECT_EQ(image.frameCount(), 2u);
    EXPECT_EQ(image.loopCount(), c.expected);
  }
}

TEST(Timing, CorpusDelaysMatchTheBrowsersDurations) {
  const std::string folder = std::string(TINDREL_CORPUS_DIR) + "/conformance/serenity/";
  const FrameImage variable = FrameImage::open(folder + "animated_loop_variable_delay.gif");
  ASSERT_EQ(variable.frameCount(), 4u);
  // These are milliseconds and the engine reports hundredths of a second, hence the factor of 10
  // below: the third frame's 100 ms is a stored delay of 10.
  const std::uint16_t durationsMs[] = {1000, 1000, 100, 1000};  // expected/<name>/frames.json
  for (std::size_t i = 0; i < 4; ++i)
    EXPECT_EQ(variable.frameDelayCentiseconds(i) * 10, durationsMs[i]) << "frame " << i;
  EXPECT_EQ(variable.loopCount(), std::optional<std::uint16_t>(0));
  EXPECT_EQ(FrameImage::open(folder + "animated_noloop.gif").loopCount(), std::nullopt);
}

}  // namespace
}  // namespace tindrel::test
