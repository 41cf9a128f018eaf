// An AVIF's durations are in its media timescale: the played delay follows the exact duration,
// delayMs stays the whole milliseconds (rounded down) the browser reports.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/avif/AvifFile.h"
#include "engine/png/PngWriter.h"
#include "engine/record/RecordReading.h"
#include "engine/split/GifSplit.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"
#include "tindrel/EncoderPool.h"
#include "tindrel/FrameImage.h"
#include "tindrel/PlayedDelay.h"

namespace tindrel {
namespace {

namespace fs = std::filesystem;

// A duration counts units of which `timescale` make one second, so 41 at 2000 lasts 20.5 ms.
// `delayMs` is that rounded down, and `playedMs` is how long the frame is really shown.
struct DurationCase {
  std::uint64_t duration;
  std::uint64_t timescale;
  std::uint32_t delayMs;
  std::uint32_t playedMs;
};

// Up to exactly 10 ms a frame plays for 100 ms. Just above it the whole milliseconds still say 10,
// so the played delay becomes 11 to stay out of that rule: 10001 / 1000000 s is 10.001 ms and
// plays as 11. Further up the rounded value serves, as 20.5 ms plays as 20. A timescale of 0 must
// give a delay of 0 and not a division by zero.
const std::vector<DurationCase> kDurations = {
    {21, 2000, 10, 11},   // 10.5 ms: longer than 10, so it plays as itself
    {20, 2000, 10, 100},  // 10 ms exactly
    {19, 2000, 9, 100},   // 9.5 ms
    {41, 2000, 20, 20},   // 20.5 ms
    {1, 1000, 1, 100},    //
    {3, 1, 3000, 3000},   // whole seconds
    {7, 0, 0, 100},       // no timescale
    {10001, 1000000, 10, 11},
};

TEST(AvifTiming, ThePlayedDelayFollowsTheExactDuration) {
  for (const DurationCase& c : kDurations) {
    AnimFrameInfo frame;
    setAvifFrameDelay(c.duration, c.timescale, &frame);
    const std::string name = std::to_string(c.duration) + "/" + std::to_string(c.timescale);
    EXPECT_EQ(frame.delayMs, c.delayMs) << name;
    // A frame's own played delay wins when set; otherwise the delay is worked out from the whole
    // milliseconds. Those alone can't decide: 21/2000 and 20/2000 both have a delayMs of 10 but
    // must play for 11 and 100.
    EXPECT_EQ(frame.playedDelayMs.value_or(playedDelayMs(frame.delayMs)), c.playedMs) << name;
  }
}

// Searches the folders of PATH in order and returns the first match. An unset PATH is treated as
// empty, which gives no folders and so nullopt.
std::optional<std::string> avifenc() {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');)
    if (fs::exists(fs::path(folder) / "avifenc"))
      return (fs::path(folder) / "avifenc").string();
  return std::nullopt;
}

// A two-frame AVIF made by Debian's avifenc (quick, and the same bytes each time), split: the
// record and the opened file say what the browser plays.
TEST(AvifTiming, AFractionalMillisecondReachesTheRecordAndTheOpenedFile) {
  const std::optional<std::string> encoder = avifenc();
  if (!encoder)
    GTEST_SKIP() << "no avifenc (Debian's libavif-bin)";
  const test::TempDir dir;
  // Makes two opaque pictures that differ in the red byte of every pixel: white for 255 in a.png,
  // cyan for 0 in b.png.
  for (const std::uint8_t red : {255, 0}) {
    const RgbaImage frame{4, 4, std::vector<std::uint8_t>(4 * 4 * 4, 255)};
    RgbaImage painted = frame;
    for (std::size_t p = 0; p < 16; ++p)
      painted.pixels[4 * p] = red;
    ASSERT_TRUE(savePng(painted, dir / (red ? "a.png" : "b.png")));
  }
  // Picks the first two rows of the table by position, the pair with equal delayMs and different
  // played delays, so reordering kDurations changes what is tested here.
  for (const DurationCase& c : {kDurations[0], kDurations[1]}) {
    const std::string name = std::to_string(c.duration) + "/" + std::to_string(c.timescale);
    // Both rounds split a file of the same name, so the folder of the last round is removed to
    // keep its record from being read as this one's.
    fs::remove_all(dir / "Split-x.avif");
    const test::ProgramOutcome made =
        test::runProgram(*encoder,
                         {"--timescale", std::to_string(c.timescale), "--duration",
                          std::to_string(c.duration), "-s", "10", "a.png", "b.png", "x.avif"},
                         dir.path().string());
    ASSERT_EQ(made.status, 0) << made.err;
    const FrameImage image = FrameImage::open(dir / "x.avif");
    ASSERT_EQ(image.frameCount(), 2u) << image.loadResult().reason();
    EXPECT_EQ(image.frameDelayMs(0), c.delayMs) << name;
    EXPECT_EQ(image.framePlayedDelayMs(0), c.playedMs) << name;
    EncoderPool pool(1);
    GifSplit split(dir / "x.avif", dir.path().string(), pool, SplitOrder::FirstToLast, FramePlan());
    while (!split.done())
      split.step();
    ASSERT_TRUE(split.finish().result) << name;
    const std::optional<FramesRecord> record = readFramesRecord(dir / "Split-x.avif");
    ASSERT_TRUE(record) << name;
    for (const FramesRecordFrame& frame : record->frames) {
      EXPECT_EQ(frame.delayMs, c.delayMs) << name;
      EXPECT_EQ(frame.played(), c.playedMs) << name;
    }
  }
}

}  // namespace
}  // namespace tindrel
