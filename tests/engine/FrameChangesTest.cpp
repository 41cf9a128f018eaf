// What changed between frames: the counts of changed pixels per frame, the threshold that tells
// a big change from the typical one, the jumps to big changes and the difference picture.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/gif/GifFile.h"
#include "engine/record/FramesRecord.h"
#include "engine/record/RecordPixelHashes.h"
#include "engine/record/SplitDescription.h"
#include "support/GifBuilder.h"
#include "support/GlitchGif.h"
#include "tindrel/FrameChanges.h"
#include "tindrel/FrameImage.h"

namespace tindrel {
namespace {

using test::BuiltFrame;
using test::frameFromRows;
using test::GifBuilder;
using test::Rgb;

// A digit in a frame's rows below is an index into this list: 0 red, 1 green, 2 blue, 3 yellow.
const std::vector<Rgb> kPalette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};

// The bytes are RGBA, four to a pixel, row after row. Nothing here compares their number with w
// and h, so a caller must pass w * h * 4 of them.
RgbaImage picture(std::uint32_t w, std::uint32_t h, std::vector<std::uint8_t> pixels) {
  return RgbaImage{w, h, std::move(pixels)};
}

TEST(ChangedPixels, AnyByteCountsButTransparentPixelsAreAlike) {
  // The third pixel has alpha 0 but colour bytes of 9, so a case can change what lies under a
  // transparent pixel without changing what is seen.
  const RgbaImage before = picture(4, 1, {1, 2, 3, 255, 1, 2, 3, 255, 9, 9, 9, 0, 5, 5, 5, 255});
  struct Case {
    std::vector<std::uint8_t> after;
    std::uint64_t changed;
  };
  const Case cases[] = {
      {{1, 2, 3, 255, 1, 2, 3, 255, 9, 9, 9, 0, 5, 5, 5, 255}, 0},
      {{1, 2, 4, 255, 1, 2, 3, 254, 9, 9, 9, 0, 5, 5, 5, 255}, 2},  // a colour, an alpha
      {{1, 2, 3, 255, 1, 2, 3, 255, 0, 0, 0, 0, 5, 5, 5, 255}, 0},  // transparent stays so
      {{1, 2, 3, 255, 1, 2, 3, 255, 9, 9, 9, 1, 5, 5, 5, 0}, 2},    // shown, hidden
  };
  // A pixel counts once however many of its bytes differ. Alpha 0 to 1 already counts as a change,
  // because only pixels transparent in both pictures are taken as alike.
  for (const Case& c : cases)
    EXPECT_EQ(changedPixelCount(before, picture(4, 1, c.after)), c.changed);
  // Both pictures hold 16 bytes and 4 pixels, so their lengths agree and only width and height
  // tell them apart. The third pixel is transparent on both sides and still counts: the rule for
  // transparent pixels does not apply across sizes.
  EXPECT_EQ(changedPixelCount(picture(2, 2, std::vector<std::uint8_t>(16)), before), 4u)
      << "another size: every pixel";
}

// Pixels are compared several at a time: every width (whole groups and the pixels left over)
// and every kind of change must count as one pixel at a time does.
TEST(ChangedPixels, EveryWidthCountsAsPixelByPixel) {
  std::uint32_t seed = 12345;
  const auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  for (std::uint32_t width = 1; width <= 13; ++width) {
    RgbaImage before = picture(width, 3, std::vector<std::uint8_t>(width * 3 * 4));
    RgbaImage after = before;
    std::uint64_t expected = 0;
    for (std::size_t p = 0; p < std::size_t(width) * 3; ++p) {
      std::uint8_t* a = &before.pixels[4 * p];
      std::uint8_t* b = &after.pixels[4 * p];
      for (int c = 0; c < 4; ++c)
        a[c] = b[c] = std::uint8_t(next() >> 24);
      switch (next() >> 29) {
        case 0:  // one byte of colour
          b[next() % 3] ^= 1;
          ++expected;
          break;
        case 1:  // alpha only
          b[3] ^= 0x80;
          ++expected;
          break;
        case 2:  // both clear, other colours: alike
          a[3] = b[3] = 0;
          b[0] ^= 0xff;
          break;
        case 3:  // one clear, the other not
          a[3] = 0;
          b[3] = 1;
          ++expected;
          break;
        default:
          break;
      }
    }
    EXPECT_EQ(changedPixelCount(before, after), expected) << "width " << width;
  }
}

// Frames here paint only part of the canvas, so a count taken from a frame's own rectangle would
// be wrong. The comparison has to be between whole canvases as shown, after the earlier frame's
// disposal and with transparent pixels left out.
TEST(ChangedPixels, CountsFollowTheComposedCanvasThroughDisposalAndTransparency) {
  GifBuilder gif(4, 2);
  gif.globalPalette(kPalette);
  gif.frame(frameFromRows(0, 0, {"0000", "0000"}));
  gif.frame(frameFromRows(1, 0, {"12"}));  // two pixels painted anew
  gif.frame(frameFromRows(0, 1, {"0"}));   // the colour it already had
  BuiltFrame hole = frameFromRows(3, 1, {"2"});
  hole.control = true;
  hole.transparentIndex = 2;  // paints nothing
  gif.frame(std::move(hole));
  BuiltFrame cleared = frameFromRows(0, 0, {"33", "33"});
  // Disposal and the transparent index are stored in a GIF's graphic control extension, so the
  // frames that use them set control as well.
  cleared.control = true;
  cleared.disposal = 2;  // cleared to transparent before the next frame
  gif.frame(std::move(cleared));
  gif.frame(frameFromRows(3, 0, {"2"}));
  const FrameImage image = FrameImage::fromBytes(gif.build());
  ASSERT_TRUE(image.loadResult());
  const std::optional<std::vector<std::uint64_t>> counts = changedPixelCounts(image.file());
  ASSERT_TRUE(counts);
  // Frame 4 turns a 2 x 2 corner yellow, 4 pixels. Its disposal shows up one frame later: frame 5
  // finds those 4 pixels transparent and paints one red pixel blue, which makes 5. Frame 0 has
  // nothing before it and gets 0.
  EXPECT_EQ(*counts, (std::vector<std::uint64_t>{0, 2, 0, 0, 4, 5}));
}

TEST(ChangedPixels, AWalkAskedToStopGivesNothing) {
  const FrameImage image = FrameImage::fromBytes(test::glitchGif(16, 8, 10, 5, kPalette));
  int asked = 0;
  // The callback agrees three times and refuses the fourth. That asked ends at exactly 4 shows
  // that the walk neither asks again after a refusal nor hands out the counts gathered so far.
  EXPECT_FALSE(changedPixelCounts(image.file(), [&asked] { return ++asked < 4; }));
  EXPECT_EQ(asked, 4);
  // An image without frames gives an empty list, which a caller can tell from the missing value of
  // a walk that was stopped.
  EXPECT_EQ(changedPixelCounts(FrameImage().file()), std::vector<std::uint64_t>{});
}

TEST(BigChanges, TheThresholdStandsAboveTheTypicalChangeAndIsNotMovedByAGlitch) {
  struct Case {
    std::vector<std::uint64_t> counts;
    std::uint64_t threshold;
  };
  // The expected values follow from the median plus the larger of half the median and four times
  // the median deviation, and at least 1. For 10, 12, 9, 11, 10, 5000 the median is taken as 10
  // and the median deviation as 1, so 10 + max(5, 4) = 15. For 100 to 500 it is 300 + max(150, 4 *
  // 100) = 700.
  const Case cases[] = {
      {{}, 1},
      {{0}, 1},
      {{0, 0, 0}, 1},                      // standing still: any change is big
      {{0, 100, 100, 100, 100}, 150},      // all alike: half the median above it
      {{0, 10, 12, 9, 11, 10, 5000}, 15},  // one glitch barely moves it
      {{0, 10, 12, 9, 11, 10, 5000, 5000}, 16},
      {{0, 100, 200, 300, 400, 500}, 700},  // spread out: 4 deviations above the median
      {{172800, 8, 8, 8}, 12},              // frame 0 is left out
  };
  for (const Case& c : cases)
    EXPECT_EQ(bigChangeThreshold(c.counts), c.threshold) << ::testing::PrintToString(c.counts);
}

TEST(BigChanges, JumpsGoToTheNearestBigChangeEachWayAndToTheLargest) {
  const std::vector<std::uint64_t> counts = {0, 8, 8, 900, 8, 950, 8, 8};
  // Without frame 0 the median is 8 and the deviation 0, so the threshold is 8 + 4 = 12, and
  // frames 3 and 5 are the big changes.
  const std::uint64_t threshold = bigChangeThreshold(counts);
  struct Case {
    std::size_t from;
    int direction;
    std::optional<std::size_t> lands;
  };
  // The frame a jump starts from is not a candidate: from 3 forwards it lands on 5, not on 3
  // again. Direction 0 goes nowhere, and a start past the end, such as 99, still finds the last
  // big change when going back.
  const Case cases[] = {
      {0, 1, 3},
      {3, 1, 5},
      {5, 1, std::nullopt},
      {7, -1, 5},
      {5, -1, 3},
      {3, -1, std::nullopt},
      {4, 0, std::nullopt},
      {99, -1, 5},
  };
  for (const Case& c : cases)
    EXPECT_EQ(nextBigChange(counts, c.from, c.direction, threshold), c.lands)
        << c.from << " " << c.direction;
  EXPECT_EQ(largestChange(counts), 5u);
  EXPECT_EQ(largestChange({0, 7, 7}), 1u) << "the first of equals";
  // A largest change of 0 is no change at all, so there is no frame to go to, just as with an
  // empty list.
  EXPECT_EQ(largestChange({0, 0}), std::nullopt);
  EXPECT_EQ(largestChange({}), std::nullopt);
}

TEST(BigChanges, TheGlitchOfACalmAnimationIsOneJumpAwayFromTheStart) {
  // A glitch makes two big changes: frame 97 differs from 96, and frame 98 differs from 97 when
  // the calm picture returns. Coming from the end, the first one met is therefore 98.
  constexpr std::size_t kGlitch = 97;
  const FrameImage image = FrameImage::fromBytes(test::glitchGif(160, 24, 150, kGlitch, kPalette));
  const std::optional<std::vector<std::uint64_t>> counts = changedPixelCounts(image.file());
  ASSERT_TRUE(counts);
  ASSERT_EQ(counts->size(), 150u);
  EXPECT_EQ((*counts)[1], test::kCalmChange);
  // The glitch repaints the whole canvas, 160 * 24 = 3840 pixels.
  EXPECT_EQ((*counts)[kGlitch], 160u * 24u);
  const std::uint64_t threshold = bigChangeThreshold(*counts);
  EXPECT_EQ(nextBigChange(*counts, 0, 1, threshold), kGlitch);
  EXPECT_EQ(nextBigChange(*counts, 149, -1, threshold), kGlitch + 1) << "the change back";
  EXPECT_EQ(largestChange(*counts), kGlitch);
}

TEST(ChangedPixels, TheRecordCountsEachFrameListedRightAfterOrBeforeTheFrameBeforeIt) {
  const FrameImage image = FrameImage::fromBytes(test::glitchGif(16, 8, 8, 5, kPalette));
  const std::vector<std::uint64_t> counts = *changedPixelCounts(image.file());
  // The canvas has 16 * 8 = 128 pixels. Frame 5 is the glitch and frame 6 the way back, so both
  // change the whole of it.
  ASSERT_EQ(counts, (std::vector<std::uint64_t>{0, 8, 8, 8, 8, 128, 128, 8}));
  const FramesRecord all = describeSplit(image, "glitch.gif");
  ASSERT_EQ(all.frames.size(), counts.size());
  for (std::size_t i = 0; i < counts.size(); ++i)
    EXPECT_EQ(all.frames[i].changedPixels, counts[i]) << i;

  using Counts = std::vector<std::optional<std::uint64_t>>;
  struct Case {
    std::vector<std::size_t> listed;  // in the record's order
    Counts expected;
  };
  // A count needs the frame before it as a direct neighbour in the list, on either side. In {7, 6,
  // 5, 4} frame 7 finds 6 next to it and gets 8, while 4 would need 3, which is not listed, and
  // stays without a value. Frame 0 gets 0 wherever it stands.
  const Case cases[] = {
      {{0, 2, 3}, {0, std::nullopt, 8}},            // frame 2's neighbour was not written
      {{7, 6, 5, 4}, {8, 128, 128, std::nullopt}},  // written last to first
      {{3, 0, 1}, {std::nullopt, 0, 8}},
  };
  for (const Case& c : cases) {
    FramesRecord record;
    for (std::size_t index : c.listed) {
      record.frames.push_back(frameOfSplit(image.file(), index));
      // Position and frame number differ in these lists: in {7, 6, 5, 4} position 0 holds frame 7.
      // The record therefore has to carry the number itself.
      record.frames.back().index = index;
    }
    // Called once the list is complete, because a frame's count depends on which neighbours the
    // record holds.
    addPixelHashes(image.file(), &record);
    Counts got;
    for (const FramesRecordFrame& frame : record.frames)
      got.push_back(frame.changedPixels);
    EXPECT_EQ(got, c.expected) << ::testing::PrintToString(c.listed);
  }
}

TEST(ChangedPixels, IndexedPicturesCountTheColoursTheirIndicesStandFor) {
  // Palette entries 0 and 2 are the same red, 1 and 3 both transparent in another colour.
  const std::vector<RgbaColour> palette = {
      {255, 0, 0, 255}, {0, 0, 0, 0}, {255, 0, 0, 255}, {9, 9, 9, 0}};
  const IndexedImage before{4, 1, {0, 1, 0, 0}, palette};
  // Pixel by pixel: red to the same red under index 2, transparent to transparent under index 3,
  // red to transparent, red to red. Comparing indices alone would report three changes instead of
  // one.
  const IndexedImage after{4, 1, {2, 3, 1, 0}, palette};
  EXPECT_EQ(changedPixelCount(before, after), 1u) << "only the red that turned transparent";
  IndexedImage other = after;
  other.palette = {{255, 0, 0, 255}, {1, 2, 3, 255}, {0, 0, 0, 0}, {0, 0, 0, 0}};
  // Through the new palette this reads red, transparent, red and an opaque 1, 2, 3, so only the
  // last pixel differs from before.
  other.indices = {0, 2, 0, 1};
  EXPECT_EQ(changedPixelCount(before, other), 1u) << "another palette, the same colours";
}

TEST(DifferencePicture, ChangedPixelsKeepTheirColourAndTheRestIsDimmed) {
  const RgbaImage before = picture(3, 1, {200, 10, 10, 255, 0, 0, 0, 0, 9, 9, 9, 255});
  const RgbaImage after = picture(3, 1, {200, 10, 10, 255, 20, 200, 20, 255, 9, 9, 9, 0});
  // An unchanged channel becomes 96 plus a quarter of its value, so 200 gives 146 and 10 gives 98.
  // A pixel that turned transparent has no colour of its own left to show, which is why it gets a
  // fixed one.
  const RgbaImage shown = differencePicture(before, after);
  ASSERT_EQ(shown.width, 3u);
  EXPECT_EQ(shown.pixels, (std::vector<std::uint8_t>{
                              96 + 50, 96 + 2, 96 + 2, 255,  // unchanged: a quarter over grey
                              20, 200, 20, 255,              // changed: as it is
                              255, 0, 255, 255,              // turned transparent: magenta
                          }));
  const RgbaImage first = differencePicture(RgbaImage{}, after);
  // Byte 4 * 1 + 1 is the green of the second pixel, 200, dimmed to 146. An empty picture before
  // is thus not handled as a picture of another size, which would count as changed throughout.
  EXPECT_EQ(first.pixels[4 * 1 + 1], 96 + 50) << "no frame before: all dimmed";
}

}  // namespace
}  // namespace tindrel
