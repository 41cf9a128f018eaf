// Animated PNG and WebP through everything GIFs go through: FrameImage, FrameWriter, the split
// and its record. The pictures are checked against the browser's frames in the corpus.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/anim/AnimFile.h"
#include "engine/input/OpenAnimation.h"
#include "engine/record/FramesRecord.h"
#include "engine/record/RecordOneLine.h"
#include "engine/record/RecordReading.h"
#include "engine/record/SplitDescription.h"
#include "engine/split/GifSplit.h"
#include "support/PngRead.h"
#include "support/TempDir.h"
#include "tindrel/EncoderPool.h"
#include "tindrel/FrameImage.h"
#include "tindrel/FrameWriter.h"

namespace tindrel {
namespace {

namespace fs = std::filesystem;

struct AnimCase {
  const char* file;  // under anim/ in the corpus
  FrameImage::Format format;
  const char* recordFormat;  // source.format in frames.json
};

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter, so a
// failing case shows its file rather than the raw bytes of the struct. It must stay in the
// namespace of AnimCase to be found.
void PrintTo(const AnimCase& c, std::ostream* out) {
  *out << c.file;
}

fs::path animDir() {
  return fs::path(test::corpusDir()) / "anim";
}

// Expected frames lie in a folder named after the animation's file name alone, without its
// subfolder: frame 2 of generated/p03.png is anim/expected/p03.png/2.png. Two corpus files of the
// same name in different subfolders would therefore share one set of pictures. The error is
// checked with EXPECT because ASSERT needs a function returning void.
RgbaImage browserFrame(const AnimCase& c, std::size_t index) {
  std::string error;
  RgbaImage frame = test::readPngFile(
      (animDir() / "expected" / fs::path(c.file).filename() / (std::to_string(index) + ".png"))
          .string(),
      &error);
  EXPECT_EQ(error, "");
  return frame;
}

// Opens the animation without FrameImage or GifSplit, as the reference for counts, delays, sizes
// and disposal. A failed open is only noted here, so callers must ASSERT the pointer before they
// use it.
std::shared_ptr<const AnimFile> openDirect(const AnimCase& c) {
  std::shared_ptr<const AnimFile> file;
  EXPECT_TRUE(openAnimationFile((animDir() / c.file).string(), file));
  return file;
}

class AnimThroughEngine : public testing::TestWithParam<AnimCase> {};

TEST_P(AnimThroughEngine, FrameImageShowsTheBrowserFramesInAnyOrder) {
  const AnimCase& c = GetParam();
  const auto direct = openDirect(c);
  ASSERT_TRUE(direct);
  FrameImage image = FrameImage::open((animDir() / c.file).string());
  ASSERT_TRUE(image.loadResult()) << image.loadResult().reason();
  EXPECT_EQ(image.format(), c.format);
  ASSERT_EQ(image.frameCount(), direct->frameCount());
  EXPECT_EQ(image.width(), direct->width());
  // Counts down with an unsigned index: the test comes before the decrement, so 3 frames give 2,
  // 1, 0 and the loop ends without using a wrapped value. Going backwards makes each selection
  // after the first ask for a frame before the current one, which playing forward would not do.
  for (std::size_t i = image.frameCount(); i-- > 0;) {
    image.selectActiveFrame(i);
    EXPECT_EQ(image.activeFrameIndex(), i);
    EXPECT_EQ(image.activeFrameIndexed(), nullptr) << "only GIFs have one palette";
    EXPECT_EQ(test::compareRgba(browserFrame(c, i), image.activeFrame()), "") << "frame " << i;
    EXPECT_EQ(image.frameDelayMs(i), direct->frameDelayMs(i));
  }
  // A second image on the same opened file has a cursor of its own.
  const std::size_t last = image.frameCount() - 1;
  // The loop left this image on frame 0. Moving it to the last frame puts the two images on
  // different frames, so a shared position would show up in one of the comparisons below.
  image.selectActiveFrame(last);
  FrameImage other(image.file());
  other.selectActiveFrame(0);
  EXPECT_EQ(test::compareRgba(browserFrame(c, 0), other.activeFrame()), "");
  EXPECT_EQ(test::compareRgba(browserFrame(c, last), image.activeFrame()), "")
      << "the first image kept its own frame";
}

TEST_P(AnimThroughEngine, SplitWritesBrowserFramesAndRecordsTheFormat) {
  const AnimCase& c = GetParam();
  const auto direct = openDirect(c);
  ASSERT_TRUE(direct);
  // Locals are destroyed in reverse order, so the split goes before the pool it was given, and
  // both go before the temporary folder.
  test::TempDir dir;
  EncoderPool pool(2);
  GifSplit split((animDir() / c.file).string(), dir.path().string(), pool, SplitOrder::LastToFirst);
  // The split advances only as this loop calls step(); finish() is called once done() holds, and
  // its summary carries the result and the count checked below.
  while (!split.done())
    split.step();
  const GifSplitSummary summary = split.finish();
  ASSERT_TRUE(summary.result) << summary.failurePath << ": " << summary.result.reason();
  ASSERT_EQ(summary.frames.written, direct->frameCount());
  // The output folder keeps the source's extension: generated/p03.png is split into Split-p03.png,
  // a folder despite its name.
  const fs::path folder = dir / ("Split-" + fs::path(c.file).filename().string());
  for (std::size_t i = 0; i < direct->frameCount(); ++i) {
    std::string error;
    const RgbaImage png =
        test::readPngFile((folder / (std::to_string(i) + ".png")).string(), &error);
    ASSERT_EQ(error, "");
    EXPECT_EQ(test::compareRgba(browserFrame(c, i), png), "") << "frame " << i;
  }
  std::string why;
  // The record is read back from disk, so what follows checks the written file and not values
  // still held by the split.
  const auto record = readFramesRecord(folder.string(), &why);
  ASSERT_TRUE(record) << why;
  EXPECT_EQ(record->sourceFormat, c.recordFormat);
  EXPECT_EQ(record->sourceBytes, direct->bytes().size());
  EXPECT_EQ(record->loopCount, direct->loopCount());
  ASSERT_EQ(record->frames.size(), direct->frameCount());
  for (std::size_t i = 0; i < direct->frameCount(); ++i) {
    EXPECT_EQ(record->frames[i].delayMs, direct->frameDelayMs(i));
    // The record stores the dispose value plus one, so an enumerator of value 0 is recorded as 1.
    // Reordering the enum or changing this offset would change what records say.
    EXPECT_EQ(record->frames[i].disposal, 1 + int(direct->frame(i).dispose));
    EXPECT_EQ(record->frames[i].width, direct->frame(i).width);
  }
  // The record a FrameImage describes (with pixel hashes) is the one the split wrote.
  EXPECT_EQ(*record, describeSplit(FrameImage::open((animDir() / c.file).string()),
                                   fs::path(c.file).filename().string()));
}

TEST_P(AnimThroughEngine, FrameWriterTakesTheSharedHandle) {
  const AnimCase& c = GetParam();
  FrameImage image = FrameImage::open((animDir() / c.file).string());
  // This has to stop the test: with no frames, frameCount() - 1 below would wrap to the largest
  // size_t and be requested as a frame.
  ASSERT_GT(image.frameCount(), 0u);
  test::TempDir dir;
  EncoderPool pool(2);
  // Last frame first, then the first: the writer walks forward and writes them in this order.
  const std::size_t last = image.frameCount() - 1;
  FrameWriter writer(image.file(), {{last, dir / "last.png"}, {0, dir / "first.png"}}, pool);
  while (!writer.done())
    writer.step();
  const WriteSummary summary = writer.finish();
  EXPECT_EQ(summary.written, 2u);
  EXPECT_FALSE(summary.readFailure);
  // Each file is checked against the frame it was requested with, so a writer that paired paths
  // with frames by ascending index instead of by request would fail both comparisons.
  EXPECT_EQ(test::compareRgba(browserFrame(c, last), test::readPngFile(dir / "last.png")), "");
  EXPECT_EQ(test::compareRgba(browserFrame(c, 0), test::readPngFile(dir / "first.png")), "");
}

// Each of the three TEST_P bodies above runs once for each of these four files, twelve tests in
// all. A new file also needs its browser frames under anim/expected.
INSTANTIATE_TEST_SUITE_P(
    Corpus,
    AnimThroughEngine,
    testing::Values(AnimCase{"generated/p03.png", FrameImage::Format::Png, "apng"},
                    AnimCase{"encoded/muybridge-ffmpeg.png", FrameImage::Format::Png, "apng"},
                    AnimCase{"generated/w02.webp", FrameImage::Format::WebP, "webp"},
                    AnimCase{"encoded/muybridge-lossy.webp", FrameImage::Format::WebP, "webp"}));

// Milliseconds to the hundredths a GIF would say: nearest, halves up, held at 65535.
TEST(AnimTiming, CentisecondsRoundToNearest) {
  for (const auto& file : {"generated/p03.png", "encoded/muybridge-lossless.webp"}) {
    FrameImage image = FrameImage::open((animDir() / file).string());
    for (std::size_t i = 0; i < image.frameCount(); ++i) {
      const std::uint32_t ms = image.frameDelayMs(i);
      const std::uint32_t cs = image.frameDelayCentiseconds(i);
      // Together the two bounds accept just one value. For 25 ms, 3 passes (30 <= 30 and 35 > 25)
      // while 2 fails the second (25 > 25); for 24 ms, 3 fails the first (30 <= 29). Both add 5
      // rather than subtract it, since cs * 10 - 5 would wrap for an unsigned 0. A delay of 655355
      // ms or more, held at 65535, would fail the second bound, so the files used here need
      // shorter ones.
      EXPECT_LE(cs * 10, ms + 5) << file << " frame " << i;
      EXPECT_GT(cs * 10 + 5, ms) << file << " frame " << i;
    }
  }
  // An image with no file behind it has no frame 0, yet asking for its delay must answer 0 rather
  // than read out of range.
  EXPECT_EQ(FrameImage().frameDelayMs(0), 0u);
  EXPECT_EQ(FrameImage().format(), FrameImage::Format::None);
}

// A record written before the format was recorded reads as a GIF's; a format round-trips.
TEST(AnimRecord, SourceFormatRoundTrips) {
  FramesRecord record;
  record.sourceName = "a.webp";
  record.sourceFormat = "webp";
  record.sourceSha256 = std::string(64, 'a');
  record.width = record.height = 1;
  const auto back = parseFramesRecord(framesRecordLine(record));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->sourceFormat, "webp");
  // The outer "format" names the layout of the record itself; the source's own format would be a
  // key inside "source", and it is left out here. The literal is broken in two only to insert the
  // 64 digest characters.
  const std::string old =
      R"({"format": "tindrel-frames/1", "source": {"name": "a.gif", "bytes": 0, "sha256": ")" +
      std::string(64, 'a') + R"("}, "width": 1, "height": 1, "frameCount": 0, "frames": []})";
  std::string why;
  const auto oldRecord = parseFramesRecord(old, &why);
  ASSERT_TRUE(oldRecord) << why;
  EXPECT_EQ(oldRecord->sourceFormat, "gif");
}

}  // namespace
}  // namespace tindrel
