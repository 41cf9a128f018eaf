// Tiny GIFs built byte by byte, each showing one decoding or composition rule. Expected frames
// are drawn as letters: r g b w are palette entries 0-3, k opaque black, . transparent.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/ExpandToRgba.h"
#include "support/GifBuilder.h"
#include "support/LzwCodes.h"
#include "support/PngRead.h"
#include "support/TempDir.h"
#include "tindrel/EncoderPool.h"
#include "tindrel/FrameImage.h"
#include "tindrel/FrameWriter.h"

namespace tindrel {
namespace {

using test::BuiltFrame;
using test::frameFromRows;
using test::GifBuilder;
using test::Rgb;

const std::vector<Rgb> kPalette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
// These colours share nothing with kPalette, so a frame drawn through the wrong table cannot match
// its picture by chance.
const std::vector<Rgb> kLocalPalette = {{255, 255, 0}, {0, 255, 255}, {255, 0, 255}};

// Turns rows of letters into RGBA, four bytes a letter: {"r."} becomes a 2x1 image with the bytes
// 255,0,0,255, 0,0,0,0. The width comes from the first row alone, so the rows must be equally
// long. A letter that is not in the table throws from at().
RgbaImage picture(const std::vector<std::string>& rows) {
  static const std::map<char, RgbaColour> colours = {
      {'r', {255, 0, 0, 255}},     {'g', {0, 255, 0, 255}},   {'b', {0, 0, 255, 255}},
      {'w', {255, 255, 255, 255}}, {'k', {0, 0, 0, 255}},     {'.', {0, 0, 0, 0}},
      {'y', {255, 255, 0, 255}},   {'c', {0, 255, 255, 255}}, {'m', {255, 0, 255, 255}}};
  RgbaImage out;
  out.height = std::uint32_t(rows.size());
  out.width = rows.empty() ? 0 : std::uint32_t(rows[0].size());
  for (const std::string& row : rows) {
    for (char c : row) {
      const auto& rgba = colours.at(c);
      out.pixels.insert(out.pixels.end(), rgba.begin(), rgba.end());
    }
  }
  return out;
}

// The frame is taken by value, so a caller can pass a shared BuiltFrame and keep its own without a
// control extension.
BuiltFrame withControl(BuiltFrame frame, int disposal, int transparent = -1) {
  frame.control = true;
  frame.disposal = disposal;
  frame.transparentIndex = transparent;
  return frame;
}

// Checks every frame of `gif` against the pictures, and the palette form against the RGBA one.
void expectFrames(const std::vector<std::uint8_t>& gif,
                  const std::vector<std::vector<std::string>>& frames) {
  FrameImage image = FrameImage::fromBytes(gif);
  // These ASSERTs leave this helper only. The calling test runs on after a failure, so code placed
  // after expectFrames() must not rely on it having passed.
  ASSERT_TRUE(image.loadResult()) << image.loadResult().reason();
  ASSERT_EQ(image.frameCount(), frames.size());
  for (std::size_t i = 0; i < frames.size(); ++i) {
    image.selectActiveFrame(i);
    // An empty string from compareRgba means no difference; anything else is shown in the failure.
    EXPECT_EQ(test::compareRgba(picture(frames[i]), image.activeFrame()), "") << "frame " << i;
    // Exactly equal, transparent pixels included (0,0,0,0 like a browser).
    EXPECT_EQ(image.activeFrame().pixels, picture(frames[i]).pixels) << "frame " << i;
    // A null palette form is accepted here, so this part checks agreement and not presence. Tests
    // that need the palette form assert the pointer themselves.
    if (const IndexedImage* indexed = image.activeFrameIndexed()) {
      ASSERT_EQ(indexed->indices.size(), std::size_t(indexed->width) * indexed->height);
      for (std::size_t p = 0; p < indexed->indices.size(); ++p) {
        // at() throws on an index outside the palette, so indices beyond a file's colour table
        // must have been given a real entry by now. Each entry is four bytes, compared with the
        // four bytes of RGBA pixel p.
        const auto& entry = indexed->palette.at(indexed->indices[p]);
        ASSERT_TRUE(std::equal(entry.begin(), entry.end(), &image.activeFrame().pixels[p * 4]))
            << "frame " << i << " pixel " << p << ": palette form differs";
      }
    }
  }
}

// Frame 1 (a 1x2 rectangle in the middle) with each disposal, then frame 2 painting one pixel
// elsewhere: what is left of frame 1 in frame 2 shows the disposal.
struct DisposalCase {
  // The value of the disposal field, 0 to 7: three bits in the control extension.
  int disposal;
  std::vector<std::string> frame2;
};

class Disposal : public testing::TestWithParam<DisposalCase> {};

// Frame 0 fills the canvas red, frame 1 paints column 1 green, and frame 2 paints only the
// top-left pixel blue. Column 1 in frame 2 therefore shows green, nothing or red, depending on
// whether frame 1 was kept, cleared or undone.
TEST_P(Disposal, AppliesBeforeTheNextFrame) {
  const DisposalCase& c = GetParam();
  const auto gif = GifBuilder(3, 2)
                       .globalPalette(kPalette)
                       .frame(withControl(frameFromRows(0, 0, {"000", "000"}), 0))
                       .frame(withControl(frameFromRows(1, 0, {"1", "1"}), c.disposal))
                       .frame(withControl(frameFromRows(0, 0, {"2"}), 0))
                       .build();
  // Frame 1 looks the same for every value, since its disposal takes effect only once the next
  // frame is composed.
  expectFrames(gif, {{"rrr", "rrr"}, {"rgr", "rgr"}, c.frame2});
}

// The undefined values 4 to 7 must act like 0 and 1 and keep the frame. For 2 only frame 1's own
// rectangle is cleared: column 1 becomes transparent while the red around it stays.
INSTANTIATE_TEST_SUITE_P(
    Values,
    Disposal,
    testing::Values(DisposalCase{0, {"bgr", "rgr"}},
                    DisposalCase{1, {"bgr", "rgr"}},
                    DisposalCase{2, {"b.r", "r.r"}},  // cleared to transparent, not background
                    DisposalCase{3, {"brr", "rrr"}},  // restored to frame 0
                    DisposalCase{4, {"bgr", "rgr"}},
                    DisposalCase{5, {"bgr", "rgr"}},
                    DisposalCase{6, {"bgr", "rgr"}},
                    DisposalCase{7, {"bgr", "rgr"}}));

// Before frame 0 the canvas is transparent, and that is what a restore must return to. "rg" goes
// back to "..", frame 1 gives ".b" and is undone too, then frame 2 paints white on the left and
// gives "w.".
TEST(Disposal, RestoreOnTheFirstFrameGoesBackToTransparent) {
  const auto gif = GifBuilder(2, 1)
                       .globalPalette(kPalette)
                       .frame(withControl(frameFromRows(0, 0, {"01"}), 3))
                       .frame(withControl(frameFromRows(1, 0, {"2"}), 3))
                       .frame(frameFromRows(0, 0, {"3"}))
                       .build();
  expectFrames(gif, {{"rg"}, {".b"}, {"w."}});
}

// The canvas to go back to is the one before the frame being undone. Frame 1's green is gone
// before frame 2 paints, so undoing frame 2 gives "rrr" again, and frame 3 adds white at x = 2. A
// green pixel in the last picture would mean that frame 1 was saved as part of the canvas.
TEST(Disposal, RestoreAfterRestoreKeepsTheOlderCanvas) {
  // Frames 1 and 2 both restore: frame 3 sees frame 0 only.
  const auto gif = GifBuilder(3, 1)
                       .globalPalette(kPalette)
                       .frame(frameFromRows(0, 0, {"000"}))
                       .frame(withControl(frameFromRows(0, 0, {"1"}), 3))
                       .frame(withControl(frameFromRows(1, 0, {"2"}), 3))
                       .frame(frameFromRows(2, 0, {"3"}))
                       .build();
  expectFrames(gif, {{"rrr"}, {"grr"}, {"rbr"}, {"rrw"}});
}

// In frame 0 nothing lies under index 1, so the empty canvas shows through. In frame 2 index 2 is
// transparent and twice leaves white from frame 1, then index 0 paints red.
TEST(Transparency, LeavesThePixelUnderneath) {
  const auto gif = GifBuilder(3, 1)
                       .globalPalette(kPalette)
                       .frame(withControl(frameFromRows(0, 0, {"012"}), 0, 1))
                       .frame(withControl(frameFromRows(0, 0, {"333"}), 0))
                       .frame(withControl(frameFromRows(0, 0, {"220"}), 0, 2))
                       .build();
  expectFrames(gif, {{"r.b"}, {"www"}, {"wwr"}});
}

// Index 7 lies outside the four-entry table, yet it is the declared transparent index. The
// transparency test has to win over the rule that indices beyond the table paint black, or the
// result would be "rk".
TEST(Transparency, IndexBeyondThePaletteIsStillTransparent) {
  BuiltFrame frame = withControl(frameFromRows(0, 0, {"07"}), 0, 7);
  // Literals up to 7 need three bits; a code size of 2 covers indices 0 to 3 only.
  frame.minCodeSize = 3;
  expectFrames(GifBuilder(2, 1).globalPalette(kPalette).frame(frame).build(), {{"r."}});
}

// The screen says 2x1, but a 2x2 first frame at (1,0) reaches x = 3 and y = 2, so the canvas
// becomes 3x2. The second frame starts at (2,1) and keeps one pixel of its four. The third changes
// nothing but still counts as a frame.
TEST(Canvas, GrowsToHoldTheFirstFrameAndClipsLaterOnes) {
  const auto gif = GifBuilder(2, 1)
                       .globalPalette(kPalette)
                       .frame(frameFromRows(1, 0, {"01", "10"}))  // sticks out right and down
                       .frame(frameFromRows(2, 1, {"22", "22"}))  // only its top-left pixel fits
                       .frame(frameFromRows(5, 5, {"3"}))         // entirely outside
                       .build();
  expectFrames(gif, {{".rg", ".gr"}, {".rg", ".gb"}, {".rg", ".gb"}});
}

// The frame covers x = 2 and 3 of a screen four wide, so it ends exactly at the right edge.
TEST(Canvas, FrameLeftOfTheScreenEdgeIsNotMoved) {
  // The screen is wider than the frame reaches: nothing grows, nothing shifts.
  const auto gif =
      GifBuilder(4, 1).globalPalette(kPalette).frame(frameFromRows(2, 0, {"12"})).build();
  expectFrames(gif, {{"..gb"}});
}

class Interlace : public testing::TestWithParam<int> {};

// Rows go in and are expected in picture order, so a row that lands in the wrong pass or place
// shows up as a wrong pattern.
TEST_P(Interlace, PutsEachStoredRowInItsPlace) {
  // Heights around the pass boundaries (8, 4, 2): each row gets its own colour pattern.
  const int height = GetParam();
  std::vector<std::string> rows, expected;
  for (int y = 0; y < height; ++y) {
    // The first digit is y modulo 4 and the second counts groups of four, which tells 16 rows
    // apart. Row 6 is "21", drawn as "bg". Row 16 repeats the pattern of row 0.
    rows.push_back(std::string(1, char('0' + y % 4)) + char('0' + (y / 4) % 4));
    expected.push_back(std::string(1, "rgbw"[y % 4]) + "rgbw"[(y / 4) % 4]);
  }
  BuiltFrame frame = frameFromRows(0, 0, rows);
  frame.interlaced = true;
  expectFrames(GifBuilder(2, std::uint16_t(height)).globalPalette(kPalette).frame(frame).build(),
               {expected});
}

// GIF passes start at rows 0, 4, 2 and 1, so short pictures leave some passes empty: height 1 has
// the first pass only, and height 5 is the first to put a row in the second. Heights 9 and 17 each
// add one more row to the first pass, rows 8 and 16.
INSTANTIATE_TEST_SUITE_P(Heights, Interlace, testing::Values(1, 2, 3, 4, 5, 8, 9, 13, 17));

// A frame of more than 16 Mi pixels is past the fast decoder (it holds a frame's indices whole):
// giflib decodes it row by row, plain or interlaced, to the same pixels.
TEST(Decode, FramesAboveTheFastDecodersSizeDecodeRowByRowAlike) {
  // 4100 x 4100 is 16,810,000 pixels, just above 16 Mi, which is 16,777,216.
  constexpr std::uint16_t kSide = 4100;  // 16.8 Mpx
  for (const bool interlaced : {false, true}) {
    BuiltFrame frame;
    frame.width = frame.height = kSide;
    frame.interlaced = interlaced;
    frame.indices.resize(std::size_t(kSide) * kSide);
    // Tiles of 64 pixels with every seventh row shifted by one index. At x = 0, row 0 holds 1 and
    // row 1 holds 0, so rows out of order do not pass unnoticed as they could in plain tiles.
    for (std::size_t y = 0; y < kSide; ++y)
      for (std::size_t x = 0; x < kSide; ++x)
        frame.indices[y * kSide + x] = std::uint8_t((x / 64 + y / 64 + (y % 7 == 0)) % 4);
    FrameImage image = FrameImage::fromBytes(
        GifBuilder(kSide, kSide).globalPalette(kPalette).frame(frame).build());
    ASSERT_EQ(image.frameCount(), 1u);
    image.selectActiveFrame(0);
    const IndexedImage* indexed = image.activeFrameIndexed();
    ASSERT_NE(indexed, nullptr);
    ASSERT_EQ(indexed->width, kSide);
    // Comparing raw indices works because the palette form must keep the file's own numbering
    // here: one global table of four colours, with each pixel painted.
    EXPECT_TRUE(indexed->indices == frame.indices) << (interlaced ? "interlaced" : "plain");
  }
}

// Frame 1 repaints only the first pixel, through the global table. The other two keep the cyan and
// magenta they got from frame 0's local table, so colours must be settled when a frame is drawn
// and not looked up again later.
TEST(Palette, LocalTableForItsFrameOnly) {
  BuiltFrame local = frameFromRows(0, 0, {"012"});
  local.localPalette = kLocalPalette;
  const auto gif = GifBuilder(3, 1)
                       .globalPalette(kPalette)
                       .frame(local)
                       .frame(frameFromRows(0, 0, {"3"}))
                       .build();
  expectFrames(gif, {{"ycm"}, {"wcm"}});
}

// Black here has alpha 255, unlike an unpainted pixel: the index is out of range but the pixel was
// still drawn.
TEST(Palette, IndicesBeyondTheTableAndMissingTablesPaintOpaqueBlack) {
  BuiltFrame beyond = frameFromRows(0, 0, {"05"});  // a 4-entry table, index 5
  beyond.minCodeSize = 3;
  expectFrames(GifBuilder(2, 1).globalPalette(kPalette).frame(beyond).build(), {{"rk"}});
  // No global table and no local one.
  expectFrames(GifBuilder(2, 1).frame(frameFromRows(0, 0, {"01"})).build(), {{"kk"}});
}

// Two tables of 256 different colours each: no single palette tells the file, yet a frame that
// shows at most 256 colours is still given in palette form, the same picture as its RGBA.
TEST(Palette, MoreThan256ColoursInAllStillGivePaletteFrames) {
  // Table a holds reds and b greens. They meet in one colour only, entry 0, which is black in
  // both.
  std::vector<Rgb> a(256), b(256);
  for (int i = 0; i < 256; ++i) {
    a[i] = {std::uint8_t(i), 0, 0};
    b[i] = {0, std::uint8_t(i), 0};
  }
  BuiltFrame first, second;
  first.width = second.width = 16;
  first.height = second.height = 16;
  for (int i = 0; i < 256; ++i)
    first.indices.push_back(std::uint8_t(i));
  second.indices = first.indices;
  // Half of the second frame hangs over the right edge and is clipped, as the first frame already
  // fixed the canvas at 16x16. Columns 0 to 7 keep their reds, columns 8 to 15 turn green.
  second.left = 8;
  first.localPalette = a;
  second.localPalette = b;
  // A missing palette form counts as a failure here, unlike in expectFrames().
  const auto sameAsRgba = [](FrameImage& image) {
    const IndexedImage* indexed = image.activeFrameIndexed();
    return indexed && test::expandToRgba(*indexed).pixels == image.activeFrame().pixels;
  };

  FrameImage image = FrameImage::fromBytes(GifBuilder(16, 16).frame(first).frame(second).build());
  ASSERT_TRUE(image.loadResult());
  EXPECT_TRUE(sameAsRgba(image)) << "frame 0: 256 reds";
  image.selectActiveFrame(1);
  EXPECT_TRUE(sameAsRgba(image)) << "frame 1: 128 reds and 128 greens";
  const RgbaImage& frame = image.activeFrame();
  // Row 1, x = 7 from the first frame (red 23), x = 8 from the second (green 16).
  const std::uint8_t* p = frame.row(1) + 7 * 4;
  EXPECT_EQ(std::vector<int>(p, p + 8), (std::vector<int>{23, 0, 0, 255, 0, 16, 0, 255}));

  // One column wider: frame 0 shows 256 reds and the transparent canvas, 257 colours.
  FrameImage wider = FrameImage::fromBytes(GifBuilder(17, 16).frame(first).frame(second).build());
  ASSERT_TRUE(wider.loadResult());
  // With 257 colours no byte index can tell them all apart, so there must be no palette form and
  // the RGBA picture carries the frame.
  EXPECT_EQ(wider.activeFrameIndexed(), nullptr);
  EXPECT_EQ(wider.activeFrame().pixels[16 * 4 + 3], 0) << "the column no frame painted";
  EXPECT_EQ(wider.activeFrame().pixels[15 * 4 + 0], 15);
}

// All 256 entries are colours, so there is no room for a transparent entry: fine while the
// first frame paints every pixel; when it does not, the file must still come out right.
TEST(Palette, FullTableWithTransparencyStillComesOutRight) {
  std::vector<Rgb> full(256);
  for (int i = 0; i < 256; ++i)
    full[i] = {std::uint8_t(i), std::uint8_t(255 - i), 7};
  BuiltFrame whole;
  whole.width = whole.height = 16;
  for (int i = 0; i < 256; ++i)
    whole.indices.push_back(std::uint8_t(i));

  FrameImage opaque =
      FrameImage::fromBytes(GifBuilder(16, 16).globalPalette(full).frame(whole).build());
  ASSERT_TRUE(opaque.loadResult());
  ASSERT_NE(opaque.activeFrameIndexed(), nullptr) << "every pixel painted: palette form expected";
  // The full table must not gain a transparent entry when nothing transparent is shown: a 257th
  // entry would be out of reach of a byte index.
  EXPECT_EQ(opaque.activeFrameIndexed()->palette.size(), 256u);

  // The transparent index is declared (so every colour is used by the later frame) and used.
  BuiltFrame holed = withControl(whole, 0, 5);
  FrameImage image = FrameImage::fromBytes(
      GifBuilder(16, 16).globalPalette(full).frame(holed).frame(whole).build());
  ASSERT_TRUE(image.loadResult());
  const RgbaImage& first = image.activeFrame();
  EXPECT_EQ(first.pixels[5 * 4 + 3], 0) << "pixel 5 was never painted";
  EXPECT_EQ(first.pixels[6 * 4 + 0], 6);
  // The second frame has no transparent index, so it fills the hole with entry 5, whose red is 5
  // and whose alpha is 255.
  image.selectActiveFrame(1);
  EXPECT_EQ(image.activeFrame().pixels[5 * 4 + 0], 5);
  EXPECT_EQ(image.activeFrame().pixels[5 * 4 + 3], 255);
}

// Damaged data: the frame keeps what was decoded before the fault, drawn over the canvas
// before it; frames before it are whole. Frame 0 is red, frame 1 fills 3x2 with green-blue.
std::vector<std::uint8_t> withSecondFrameData(const std::vector<std::uint8_t>& data,
                                              bool trailer = true) {
  // The rows set the 3x2 size and show the undamaged picture. What gets decoded is the given
  // stream, which stands in for their encoded indices.
  BuiltFrame second = frameFromRows(0, 0, {"121", "212"});
  second.rawData = data;
  return GifBuilder(3, 2)
      .globalPalette(kPalette)
      .frame(frameFromRows(0, 0, {"000", "000"}))
      .frame(second)
      .trailer(trailer)
      .build();
}

// One code per pixel for frame 1's pixels 1 2 1 2 1 2 (min code size 2), then `tail`.
std::vector<std::uint8_t> codes(int pixels, const std::vector<unsigned>& tail, bool end = true) {
  // With code size 2 the clear code is 4, the end code 5 and the first table entry 6. The literals
  // 1 and 2 paint one pixel each, but every code after the first still adds an entry, so the codes
  // grow wider as in any stream.
  test::LzwCodeWriter writer(2);
  writer.clear();
  for (int i = 0; i < pixels; ++i)
    writer.code(i % 2 == 0 ? 1 : 2);
  for (unsigned c : tail)
    writer.code(c);
  if (end)
    writer.end();
  return writer.bytes();
}

struct DamageCase {
  // Used as the test's name, so letters, digits and underscores only.
  const char* name;
  std::vector<std::uint8_t> data;
  std::vector<std::string> frame1;
};

class Damage : public testing::TestWithParam<DamageCase> {};

// Frame 0 is compared as well, so a fault in frame 1 must not reach back into it.
TEST_P(Damage, KeepsThePixelsBeforeTheFault) {
  expectFrames(withSecondFrameData(GetParam().data), {{"rrr", "rrr"}, GetParam().frame1});
}

// Pixels not reached show frame 0's red. Four codes paint 1 2 1 in the first row and 2 in the
// second, which gives "gbg" and "brr". In undefined_code the valid codes after the 7 must paint
// nothing, since decoding ends at the fault. In too_much_data the last three of nine pixels fall
// outside the 3x2 frame and are dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    Damage,
    testing::Values(DamageCase{"whole", codes(6, {}), {"gbg", "bgb"}},
                    DamageCase{"end_code_early", codes(4, {}), {"gbg", "brr"}},
                    DamageCase{"no_codes", codes(0, {}), {"rrr", "rrr"}},
                    DamageCase{"no_data_blocks", {}, {"rrr", "rrr"}},
                    // After one code the table has no entry yet: 7 is beyond the next one (6).
                    DamageCase{"undefined_code", codes(1, {7, 1, 2}), {"grr", "rrr"}},
                    DamageCase{"table_code_right_after_clear", codes(0, {7}), {"rrr", "rrr"}},
                    DamageCase{"too_much_data", codes(9, {}), {"gbg", "bgb"}},
                    DamageCase{"no_end_code", codes(6, {}, false), {"gbg", "bgb"}}),
    [](const testing::TestParamInfo<DamageCase>& tested) { return tested.param.name; });

TEST(Damage, FileCutInsideARowKeepsTheDecodedPixelsOfThatRow) {
  const std::vector<std::uint8_t> data = codes(6, {});
  // Without a trailer the block terminator is the last byte, which the offset below counts on.
  std::vector<std::uint8_t> gif = withSecondFrameData(data, false);
  // Codes: clear and 3 pixels of 3 bits, then 4 bits each: 2 bytes hold pixels 0..3 whole.
  const std::size_t dataStart = gif.size() - 1 - data.size();  // before the terminator
  // Clear and three pixels take 12 bits, the fourth pixel 4 more: exactly two bytes. The
  // sub-block's length byte still announces all the data, so the decoder has to notice the end of
  // the file by itself.
  gif.resize(dataStart + 2);
  expectFrames(gif, {{"rrr", "rrr"}, {"gbg", "brr"}});
}

TEST(Damage, FileCutBeforeTheFirstFrameIsNotAPicture) {
  std::vector<std::uint8_t> gif =
      GifBuilder(2, 2).globalPalette(kPalette).frame(frameFromRows(0, 0, {"0"})).build();
  // An image descriptor is 10 bytes long, so half of it is left. With no complete first frame
  // there is nothing to show, and loading fails instead of giving an empty canvas.
  gif.resize(13 + 12 + 5);  // header, palette, part of the descriptor
  const FrameImage image = FrameImage::fromBytes(gif);
  EXPECT_EQ(image.loadResult().kind(), ErrorKind::NotAnImage);
  EXPECT_EQ(image.frameCount(), 0u);
}

TEST(Structure, EveryImageIsAFrameWhateverItsExtensions) {
  BuiltFrame second = frameFromRows(1, 0, {"1"});
  second.control = true;
  // A delay of zero must not fold this image into the one before it.
  second.delay = 0;
  const auto gif =
      GifBuilder(2, 1)
          .globalPalette(kPalette)
          .comment("made by hand")
          .frame(frameFromRows(0, 0, {"0"}))  // no control extension
          .raw({0x21, 0x01, 0x0C, 0, 0, 0, 0, 8, 0, 8, 0, 8, 8, 0, 1, 1, 'x', 0})  // plain text
          .raw({0x21, 0x99, 0x02, 1, 2, 0})  // unknown extension
          .frame(second)
          .raw({0x21, 0xF9, 0x04, 0x08, 0, 0, 0, 0})  // a control extension with no image
          .build();
  expectFrames(gif, {{"r."}, {"rg"}});
}

// If the first extension counted, index 1 would be the hole and the picture would be "r.".
TEST(Structure, LastControlExtensionBeforeAnImageCounts) {
  const auto gif = GifBuilder(2, 1)
                       .globalPalette(kPalette)
                       .raw({0x21, 0xF9, 0x04, 0x01, 0, 0, 1, 0})  // transparent 1
                       .raw({0x21, 0xF9, 0x04, 0x01, 0, 0, 0, 0})  // transparent 0: counts
                       .frame(frameFromRows(0, 0, {"01"}))
                       .build();
  expectFrames(gif, {{".g"}});
}

TEST(Structure, ZeroSizedFramesAndMissingTrailerStillCount) {
  BuiltFrame empty;  // 0 x 0
  // A clear code and an end code: a valid stream without pixels. The frame paints nothing and
  // repeats the picture before it, but keeps its place in the frame count.
  empty.rawData = codes(0, {});
  const auto gif = GifBuilder(2, 1)
                       .globalPalette(kPalette)
                       .frame(frameFromRows(0, 0, {"01"}))
                       .frame(empty)
                       .trailer(false)
                       .build();
  expectFrames(gif, {{"rg"}, {"rg"}});
}

TEST(Structure, BytesAfterTheTrailerAreIgnored) {
  const auto gif =
      GifBuilder(1, 1).globalPalette(kPalette).frame(frameFromRows(0, 0, {"2"})).build();
  std::vector<std::uint8_t> extended = gif;
  const auto more = GifBuilder(1, 1).frame(frameFromRows(0, 0, {"0"})).build();
  // The first 13 bytes are the signature and the screen descriptor. The second file has no global
  // table, so its image descriptor follows at once, and a reader that went on past the trailer
  // would report two frames.
  extended.insert(extended.end(), more.begin() + 13, more.end());  // another image after 0x3B
  expectFrames(extended, {{"b"}});
}

TEST(Structure, CodeSizeAboveEightPaintsNothingAndTheNextFrameDecodes) {
  BuiltFrame wide = frameFromRows(0, 0, {"1"});
  // The sub-blocks of the refused frame still have to be skipped correctly, or frame 1 would not
  // be found.
  wide.minCodeSize = 9;
  expectFrames(GifBuilder(2, 1)
                   .globalPalette(kPalette)
                   .frame(wide)
                   .frame(frameFromRows(1, 0, {"2"}))
                   .build(),
               {{".."}, {".b"}});
}

// A valid screen with no image loads as one transparent frame. Only a screen of zero width or
// height is refused, as the no_pixels case shows.
TEST(Structure, ScreenWithoutImagesIsOneEmptyFrame) {
  expectFrames(GifBuilder(2, 1).globalPalette(kPalette).build(), {{".."}});
}

// Writes one frame as "Save Selected Frames" does.
WriteSummary writeFrame(const FrameImage& image, std::size_t index, const std::string& path) {
  EncoderPool pool(1);
  FrameWriter writer(image.file(), {{index, path}}, pool);
  while (!writer.done())
    writer.step();
  return writer.finish();
}

struct RefusedCase {
  const char* name;
  std::vector<std::uint8_t> bytes;
  ErrorKind kind;
  // Compared as the whole text, so rewording a message means changing it here too.
  const char* reason;
};

class Refused : public testing::TestWithParam<RefusedCase> {};

TEST_P(Refused, GivesAnEmptyImageAndSaysWhy) {
  FrameImage image = FrameImage::fromBytes(GetParam().bytes);
  EXPECT_EQ(image.loadResult().kind(), GetParam().kind);
  EXPECT_EQ(image.loadResult().reason(), GetParam().reason);
  EXPECT_EQ(image.frameCount(), 0u);
  EXPECT_EQ(image.width(), 0u);
  EXPECT_EQ(image.height(), 0u);
  EXPECT_TRUE(image.activeFrame().empty());
  EXPECT_EQ(image.activeFrameIndexed(), nullptr);
  // There is no frame 0 to select or to save. Both calls must cope with that, and the summary must
  // count no file as written.
  image.selectActiveFrame(0);
  EXPECT_EQ(writeFrame(image, 0, "/nonexistent-folder/x.png").written, 0u);
}

// For shortening only: a size beyond the end would append zero bytes.
std::vector<std::uint8_t> cut(std::vector<std::uint8_t> bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

// Has to stay below kPalette: globals in one source file are initialised from top to bottom, and
// this one reads the palette.
const std::vector<std::uint8_t> kSmall =
    GifBuilder(2, 1).globalPalette(kPalette).frame(frameFromRows(0, 0, {"01"})).build();

// Header and palette of kSmall take 13 + 12 = 25 bytes, so a cut at 20 ends inside the palette.
// 20000 x 5001 is 100,020,000 pixels, one row more than the limit allows.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    Refused,
    testing::Values(
        RefusedCase{"empty", {}, ErrorKind::NotAnImage, "empty file"},
        RefusedCase{"bmp", {'B', 'M', 0, 0, 0, 0, 0, 0}, ErrorKind::NotAnImage, "not a GIF file"},
        // A PNG is told by its bytes and read as one: a bare signature is a cut PNG.
        RefusedCase{"png_signature_only",
                    {0x89, 'P', 'N', 'G', 13, 10, 26, 10},
                    ErrorKind::NotAnImage,
                    "PNG with no frame to show: the file ends before its IEND chunk"},
        RefusedCase{"header_cut", cut(kSmall, 20), ErrorKind::NotAnImage,
                    "the GIF header is cut short"},
        RefusedCase{"too_large",
                    GifBuilder(20000, 5001)
                        .globalPalette(kPalette)
                        .frame(frameFromRows(0, 0, {"0"}))
                        .build(),
                    ErrorKind::TooLarge,
                    "image too large: 20000 \u00d7 5001 pixels, the limit is 100 million"},
        RefusedCase{"first_frame_grows_too_large",
                    GifBuilder(1, 1)
                        .globalPalette(kPalette)
                        .frame([] {
                          // A single pixel at (60000, 60000) on a 1x1 screen: the canvas would
                          // grow to 60001 x 60001, so the limit has to be checked after growing,
                          // not on the screen size alone.
                          BuiltFrame f = frameFromRows(0, 0, {"0"});
                          f.left = 60000;
                          f.top = 60000;
                          return f;
                        }())
                        .build(),
                    ErrorKind::TooLarge,
                    "image too large: 60001 \u00d7 60001 pixels, the limit is 100 million"},
        RefusedCase{"no_pixels", GifBuilder(0, 4).globalPalette(kPalette).build(),
                    ErrorKind::NotAnImage, "the picture has no pixels (zero width or height)"}),
    [](const testing::TestParamInfo<RefusedCase>& tested) { return tested.param.name; });

// A path that does not exist and a path that cannot be read as a file are different kinds of
// error; neither throws.
TEST(Open, MissingFileAndFolderSayWhy) {
  const FrameImage missing = FrameImage::open("/nonexistent-folder/none.gif");
  EXPECT_EQ(missing.loadResult().kind(), ErrorKind::Missing);
  EXPECT_EQ(missing.frameCount(), 0u);
  const FrameImage folder = FrameImage::open(test::corpusDir());
  EXPECT_EQ(folder.loadResult().kind(), ErrorKind::Unreadable);
  EXPECT_EQ(folder.loadResult().reason(), "is a folder, not a file");
}

TEST(Save, WritesTheFrameInPaletteAndRgbaForm) {
  const test::TempDir dir;
  std::vector<Rgb> reds(256);
  for (int i = 0; i < 256; ++i)
    reds[i] = {std::uint8_t(i), 0, 0};
  BuiltFrame local = frameFromRows(0, 0, {"3"});
  local.localPalette = reds;
  BuiltFrame local2 = local;
  // Green is 0 throughout the first table and 9 throughout this one, so no colour is in both.
  for (Rgb& c : local2.localPalette)
    c[1] = 9;
  const std::vector<std::vector<std::uint8_t>> gifs = {
      GifBuilder(2, 1).globalPalette(kPalette).frame(frameFromRows(1, 0, {"2"})).build(),
      GifBuilder(2, 1).frame(local).frame(local2).build()};  // 512 colours: RGBA
  for (const auto& gif : gifs) {
    FrameImage image = FrameImage::fromBytes(gif);
    // The last frame is saved: the only one of the first file, the second one of the other.
    image.selectActiveFrame(image.frameCount() - 1);
    const WriteSummary written = writeFrame(image, image.activeFrameIndex(), dir / "frame.png");
    ASSERT_EQ(written.written, written.total);
    std::string error;
    const RgbaImage read = test::readPngFile(dir / "frame.png", &error);
    ASSERT_TRUE(error.empty()) << error;
    // The saved PNG is read back and must match byte for byte. Both pictures leave one of their
    // two pixels unpainted, so transparency is covered too.
    EXPECT_EQ(read.pixels, image.activeFrame().pixels);
  }
}

TEST(Cursor, OutOfRangeIndexKeepsTheActiveFrameAndCursorsAreIndependent) {
  const auto gif = GifBuilder(1, 1)
                       .globalPalette(kPalette)
                       .frame(frameFromRows(0, 0, {"0"}))
                       .frame(frameFromRows(0, 0, {"1"}))
                       .build();
  FrameImage image = FrameImage::fromBytes(gif);
  EXPECT_EQ(image.activeFrameIndex(), 0u);
  image.selectActiveFrame(1);
  // The file has frames 0 and 1, so index 2 is ignored and the cursor stays on 1 instead of moving
  // to the nearest valid frame.
  image.selectActiveFrame(2);
  EXPECT_EQ(image.activeFrameIndex(), 1u);
  EXPECT_EQ(image.activeFrame().pixels, picture({"g"}).pixels);

  // A second FrameImage over the same loaded file starts at frame 0 with a cursor of its own.
  FrameImage other(image.file());
  EXPECT_EQ(other.activeFrameIndex(), 0u);
  EXPECT_EQ(other.frameCount(), 2u);
  EXPECT_EQ(other.activeFrame().pixels, picture({"r"}).pixels);
  // Asked again after the other cursor has drawn frame 0: drawing through one must not change the
  // picture of the other.
  EXPECT_EQ(image.activeFrame().pixels, picture({"g"}).pixels);
}

}  // namespace
}  // namespace tindrel
