// Animated PNG and WebP input the corpus does not show: still images, cut and damaged files,
// bad CRCs and sequence numbers, huge canvases, the format told by content alone.
#include <gtest/gtest.h>
#include <libdeflate.h>
#include <webp/encode.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/AnimCursor.h"
#include "engine/anim/AnimFile.h"
#include "engine/input/OpenAnimation.h"
#include "engine/input/StillHeader.h"
#include "support/AnimDamage.h"
#include "support/ComposeAll.h"
#include "support/PngRead.h"
#include "support/TempDir.h"
#include "tindrel/ImageFile.h"

namespace tindrel {
namespace {

using Bytes = std::vector<std::uint8_t>;

void put32(Bytes& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(std::uint8_t(v >> shift));
}

// One PNG chunk; `badCrc` writes a wrong checksum.
void chunk(Bytes& out, const char* type, const Bytes& data, bool badCrc = false) {
  put32(out, std::uint32_t(data.size()));
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  put32(out, libdeflate_crc32(0, &out[start], data.size() + 4) ^ (badCrc ? 1u : 0u));
}

struct Frame {
  std::uint32_t left = 0, top = 0, width = 0, height = 0;
  std::uint8_t dispose = 0, blend = 0;
  std::uint8_t shade = 0;  // every pixel (shade, 255 - shade, 40, 255)
};

// Filtered scanlines (filter 0) of an RGBA frame of one colour.
Bytes scanlines(const Frame& f) {
  Bytes raw;
  for (std::uint32_t y = 0; y < f.height; ++y) {
    raw.push_back(0);
    for (std::uint32_t x = 0; x < f.width; ++x)
      raw.insert(raw.end(), {f.shade, std::uint8_t(255 - f.shade), 40, 255});
  }
  return raw;
}

Bytes header(std::uint32_t width, std::uint32_t height) {
  Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  Bytes ihdr;
  put32(ihdr, width);
  put32(ihdr, height);
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
  chunk(out, "IHDR", ihdr);
  return out;
}

// Faults to build into an APNG.
struct Faults {
  int badCrcChunk = -1;           // the n-th chunk after IHDR gets a wrong CRC
  int badSequence = -1;           // the n-th sequence number is off by one
  bool reversedSequence = false;  // numbers count down instead of up
  bool badAdler = false;          // every stream's Adler-32 is wrong
  bool extraData = false;         // every stream holds more bytes than its frame needs
  std::string textAt;             // a tEXt chunk with a wrong CRC before this frame index ("1")
};

// An 8-bit RGBA APNG: frame 0's data in IDAT, the others in fdAT; plays `plays` times.
Bytes buildApng(std::uint32_t width,
                std::uint32_t height,
                const std::vector<Frame>& frames,
                const Faults& faults = {},
                std::uint32_t plays = 0) {
  Bytes out = header(width, height);
  int chunkIndex = 0, sequence = 0;
  const auto add = [&](const char* type, const Bytes& data) {
    chunk(out, type, data, chunkIndex++ == faults.badCrcChunk);
  };
  const auto nextSequence = [&] {
    const int s = sequence++;
    if (faults.reversedSequence)
      return std::uint32_t(100 - s);
    return std::uint32_t(s == faults.badSequence ? s + 1 : s);
  };
  Bytes actl;
  put32(actl, std::uint32_t(frames.size()));
  put32(actl, plays);
  add("acTL", actl);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const Frame& f = frames[i];
    if (faults.textAt == std::to_string(i))
      chunk(out, "tEXt", Bytes{'a', 0, 'b'}, true);
    Bytes fctl;
    put32(fctl, nextSequence());
    for (std::uint32_t v : {f.width, f.height, f.left, f.top})
      put32(fctl, v);
    fctl.insert(fctl.end(), {0, 1, 0, 10, f.dispose, f.blend});  // 1/10 s
    add("fcTL", fctl);
    Bytes raw = scanlines(f);
    if (faults.extraData)
      raw.resize(raw.size() + 3000, 7);
    Bytes data = test::zlibStream(raw);
    if (faults.badAdler)
      data.back() ^= 0xff;
    if (i == 0) {
      add("IDAT", data);
    } else {
      Bytes fdat;
      put32(fdat, nextSequence());
      fdat.insert(fdat.end(), data.begin(), data.end());
      add("fdAT", fdat);
    }
  }
  chunk(out, "IEND", {});
  return out;
}

const std::vector<Frame> kThreeFrames = {{0, 0, 6, 4, 0, 0, 10},
                                         {1, 1, 3, 2, 1, 0, 100},
                                         {2, 0, 4, 4, 0, 1, 200}};

Bytes corpusBytes(const std::string& name) {
  std::ifstream in(std::filesystem::path(test::corpusDir()) / "anim" / name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

TEST(AnimInput, FormatIsToldByContentNotName) {
  struct Case {
    Bytes bytes;
    AnimFormat format;
  };
  const Case cases[] = {
      {{'G', 'I', 'F', '8', '9', 'a', 1, 0}, AnimFormat::Gif},
      {{'G', 'I', 'F', '8', '7', 'a'}, AnimFormat::Gif},
      {header(1, 1), AnimFormat::Png},
      {{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'}, AnimFormat::WebP},
      {{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, AnimFormat::Unknown},
      {{0x89, 'P', 'N', 'G'}, AnimFormat::Unknown},
      {{}, AnimFormat::Unknown},
  };
  for (const Case& c : cases)
    EXPECT_EQ(sniffFormat(c.bytes.data(), c.bytes.size()), c.format) << formatName(c.format);

  // A PNG under a .gif name opens as the PNG it is; a GIF is not taken here.
  test::TempDir dir;
  const std::string path = dir / "looks-like.gif";
  const Bytes apng = buildApng(6, 4, kThreeFrames);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(apng.data()), std::streamsize(apng.size()));
  std::shared_ptr<const AnimFile> file;
  ASSERT_TRUE(openAnimationFile(path, file));
  EXPECT_EQ(file->format(), AnimFormat::Png);
  const Result gif = openAnimation(cases[0].bytes, file);
  EXPECT_EQ(gif.kind(), ErrorKind::NotAnImage);
  EXPECT_EQ(openAnimation(Bytes{1, 2, 3}, file).kind(), ErrorKind::NotAnImage);
}

TEST(AnimInput, BuiltApngComposesTimesAndLoops) {
  std::shared_ptr<const AnimFile> file;
  ASSERT_TRUE(openAnimation(buildApng(6, 4, kThreeFrames, {}, 3), file));
  ASSERT_EQ(file->frameCount(), 3u);
  EXPECT_TRUE(file->animated());
  EXPECT_EQ(file->frameDelayMs(1), 100u);
  EXPECT_EQ(file->loopCount(), std::optional<std::uint32_t>(2));  // three plays: two repeats
  const std::vector<RgbaImage> frames = test::composeAll(file);
  // Frame 1 painted (1,1); its disposal cleared it before frame 2, which does not cover it.
  EXPECT_EQ(frames[1].row(1)[4], 100);
  EXPECT_EQ(frames[2].row(1)[4 + 3], 0);
  EXPECT_EQ(frames[2].row(0)[0], 10);  // frame 0 kept outside frame 2
  EXPECT_EQ(frames[2].row(3)[2 * 4], 200);
}

TEST(AnimInput, StillPngAndStillWebpAreOneFrame) {
  // A PNG without acTL.
  Bytes png = header(3, 2);
  chunk(png, "IDAT", test::zlibStream(scanlines({0, 0, 3, 2, 0, 0, 70})));
  chunk(png, "IEND", {});
  std::shared_ptr<const AnimFile> file;
  ASSERT_TRUE(openAnimation(png, file));
  EXPECT_EQ(file->frameCount(), 1u);
  EXPECT_EQ(file->frameDelayMs(0), 0u);
  EXPECT_FALSE(file->loopCount());
  EXPECT_FALSE(file->animated());
  EXPECT_EQ(AnimCursor(file).compose(0).row(1)[4 * 2], 70);

  // A simple lossless WebP (VP8L, no VP8X) with partial alpha.
  const std::uint8_t rgba[] = {10, 20, 30, 255, 40, 50, 60, 128, 70, 80, 90, 0, 1, 2, 3, 4};
  std::uint8_t* encoded = nullptr;
  const std::size_t size = WebPEncodeLosslessRGBA(rgba, 2, 2, 8, &encoded);
  ASSERT_GT(size, 0u);
  Bytes webp(encoded, encoded + size);
  WebPFree(encoded);
  ASSERT_TRUE(openAnimation(webp, file));
  EXPECT_EQ(file->format(), AnimFormat::WebP);
  ASSERT_EQ(file->frameCount(), 1u);
  EXPECT_FALSE(file->animated());
  EXPECT_FALSE(file->loopCount());
  RgbaImage want{2, 2, Bytes(std::begin(rgba), std::end(rgba))};
  EXPECT_EQ(test::compareRgba(want, AnimCursor(file).compose(0)), "");
}

// A folder walk tells still pictures by their first chunks where those settle it, and always
// as the readers do: on every file of the corpus's anim/ folder and on built cases.
TEST(AnimInput, StillByHeaderAgreesWithTheReaders) {
  Bytes still = header(3, 2);
  chunk(still, "IDAT", test::zlibStream(scanlines({0, 0, 3, 2, 0, 0, 70})));
  chunk(still, "IEND", {});
  Bytes lateActl = header(3, 2);  // acTL after the image data: not an animation
  chunk(lateActl, "IDAT", test::zlibStream(scanlines({0, 0, 3, 2, 0, 0, 70})));
  chunk(lateActl, "acTL", {0, 0, 0, 2, 0, 0, 0, 0});
  chunk(lateActl, "IEND", {});
  const std::uint8_t rgba[16] = {};
  std::uint8_t* encoded = nullptr;
  const std::size_t size = WebPEncodeLosslessRGBA(rgba, 2, 2, 8, &encoded);
  const Bytes webp(encoded, encoded + size);
  WebPFree(encoded);

  const auto badCrcAt = [](int chunkIndex) {
    Faults faults;
    faults.badCrcChunk = chunkIndex;
    return faults;
  };
  struct Case {
    const char* name;
    Bytes bytes;
    bool still;
    bool settledByHeader;
  };
  std::vector<Case> cases = {
      {"still.png", still, true, true},
      {"late-actl.png", lateActl, true, true},
      {"three.png", buildApng(6, 4, kThreeFrames), false, false},
      {"one-frame.png", buildApng(6, 4, {kThreeFrames[0]}), true, true},
      // A damaged acTL is dropped: the image data is the one frame.
      {"bad-actl.png", buildApng(6, 4, kThreeFrames, badCrcAt(0)), true, true},
      // Three frames announced, the second one's data damaged: one frame stays.
      {"bad-second.png", buildApng(6, 4, kThreeFrames, badCrcAt(4)), true, false},
      {"still.webp", webp, true, true},
  };
  test::TempDir dir;
  std::vector<std::string> paths;
  for (const Case& c : cases) {
    paths.push_back(dir / c.name);
    std::ofstream(paths.back(), std::ios::binary)
        .write(reinterpret_cast<const char*>(c.bytes.data()), std::streamsize(c.bytes.size()));
    EXPECT_EQ(isStillImage(paths.back()), c.still) << c.name;
    EXPECT_EQ(stillByHeader(paths.back()).has_value(), c.settledByHeader) << c.name;
  }
  std::size_t settled = 0, animated = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(
           std::filesystem::path(test::corpusDir()) / "anim"))
    if (entry.is_regular_file())
      paths.push_back(entry.path().string());
  for (const std::string& path : paths) {
    std::shared_ptr<const AnimFile> file;
    if (!openAnimationFile(path, file))
      continue;
    EXPECT_EQ(isStillImage(path), !file->animated()) << path;
    const std::optional<bool> byHeader = stillByHeader(path);
    if (byHeader) {
      EXPECT_EQ(*byHeader, !file->animated()) << path;
      ++settled;
    }
    animated += file->animated();
  }
  EXPECT_GT(settled, 0u);
  EXPECT_GT(animated, 0u);
}

// Faults in a three-frame APNG: how many frames stay and whether the file is reported damaged.
struct FaultCase {
  const char* name;
  Faults faults;
  std::size_t frames;
  bool endsEarly;
};

class ApngFault : public testing::TestWithParam<FaultCase> {};

TEST_P(ApngFault, KeepsTheFramesBeforeTheDamage) {
  const FaultCase& c = GetParam();
  std::shared_ptr<const AnimFile> whole, damaged;
  ASSERT_TRUE(openAnimation(buildApng(6, 4, kThreeFrames), whole));
  const Result opened = openAnimation(buildApng(6, 4, kThreeFrames, c.faults), damaged);
  if (c.frames == 0) {
    EXPECT_EQ(opened.kind(), ErrorKind::NotAnImage);
    EXPECT_FALSE(opened.reason().empty());
    return;
  }
  ASSERT_TRUE(opened) << opened.reason();
  EXPECT_EQ(damaged->frameCount(), c.frames);
  EXPECT_EQ(damaged->endsEarly().empty(), !c.endsEarly) << damaged->endsEarly();
  const std::vector<RgbaImage> want = test::composeAll(whole), got = test::composeAll(damaged);
  for (std::size_t i = 0; i < got.size(); ++i)
    EXPECT_EQ(got[i].pixels, want[i].pixels) << "frame " << i;
}

std::string faultName(const testing::TestParamInfo<FaultCase>& param) {
  return param.param.name;
}

// Chunks after IHDR: 0 acTL, 1 fcTL, 2 IDAT, 3 fcTL, 4 fdAT, 5 fcTL, 6 fdAT.
// Sequence numbers: 0 fcTL, 1 fcTL, 2 fdAT, 3 fcTL, 4 fdAT.
INSTANTIATE_TEST_SUITE_P(
    Faults,
    ApngFault,
    testing::Values(
        FaultCase{"badCrcInFirstData", {2, -1, false, false, false, ""}, 0, true},
        FaultCase{"badCrcInLastData", {6, -1, false, false, false, ""}, 2, true},
        FaultCase{"badCrcInSecondControl", {3, -1, false, false, false, ""}, 1, true},
        FaultCase{"badCrcInAcTLGivesTheStillImage", {0, -1, false, false, false, ""}, 1, false},
        FaultCase{"badCrcInTextIsIgnored", {-1, -1, false, false, false, "1"}, 3, false},
        // Browsers ignore sequence numbers: a gap, a repeat, numbers out of order.
        FaultCase{"sequenceRepeatsInData", {-1, 2, false, false, false, ""}, 3, false},
        FaultCase{"sequenceRepeatsInControl", {-1, 3, false, false, false, ""}, 3, false},
        FaultCase{"sequenceSkipsAtTheEnd", {-1, 4, false, false, false, ""}, 3, false},
        FaultCase{"sequenceCountsDown", {-1, -1, true, false, false, ""}, 3, false},
        FaultCase{"wrongAdlerStillShows", {-1, -1, false, true, false, ""}, 3, false},
        FaultCase{"extraDataIsIgnored", {-1, -1, false, false, true, ""}, 3, false}),
    faultName);

// The body of an fcTL for frame `f`, 1/10 s.
Bytes frameControl(std::uint32_t sequence, const Frame& f) {
  Bytes fctl;
  put32(fctl, sequence);
  for (std::uint32_t v : {f.width, f.height, f.left, f.top})
    put32(fctl, v);
  fctl.insert(fctl.end(), {0, 1, 0, 10, f.dispose, f.blend});
  return fctl;
}

Bytes frameData(std::uint32_t sequence, const Frame& f) {
  Bytes fdat;
  put32(fdat, sequence);
  const Bytes data = test::zlibStream(scanlines(f));
  fdat.insert(fdat.end(), data.begin(), data.end());
  return fdat;
}

Bytes animationControl(std::uint32_t frames) {
  Bytes actl;
  put32(actl, frames);
  put32(actl, 0);
  return actl;
}

// APNG files other projects' suites hold, written chunk by chunk: what the browser shows.
TEST(AnimInput, ApngAsTheBrowserShowsIt) {
  const Frame full{0, 0, 6, 4, 0, 0, 70}, part{1, 1, 3, 2, 0, 0, 200};
  const auto still = [&](std::uint8_t shade) {
    Frame f = full;
    f.shade = shade;
    return f;
  };
  struct Case {
    const char* name;
    Bytes bytes;
    std::vector<Frame> shown;  // what the same frames give in a plain APNG
  };
  std::vector<Case> cases;
  {
    // The fcTL of the first frame before the acTL.
    Bytes b = header(6, 4);
    chunk(b, "fcTL", frameControl(0, full));
    chunk(b, "acTL", animationControl(2));
    chunk(b, "IDAT", test::zlibStream(scanlines(full)));
    chunk(b, "fcTL", frameControl(1, part));
    chunk(b, "fdAT", frameData(2, part));
    chunk(b, "IEND", {});
    cases.push_back({"fcTL before acTL", b, {full, part}});
  }
  for (const std::uint32_t announced : {0x80000001u, 0xffffffffu, 0x7fffffffu}) {
    // A default image outside the animation, then one frame; a count past 2^31 - 1 is no
    // animation: the default image shows.
    Bytes b = header(6, 4);
    chunk(b, "acTL", animationControl(announced));
    chunk(b, "IDAT", test::zlibStream(scanlines(still(30))));
    chunk(b, "fcTL", frameControl(0, full));
    chunk(b, "fdAT", frameData(1, full));
    chunk(b, "IEND", {});
    cases.push_back({"acTL frame count", b, {announced > 0x7fffffffu ? still(30) : full}});
  }
  {
    // A default image, an fcTL without data, then two frames with data.
    Bytes b = header(6, 4);
    chunk(b, "acTL", animationControl(3));
    chunk(b, "IDAT", test::zlibStream(scanlines(still(30))));
    chunk(b, "fcTL", frameControl(0, part));
    chunk(b, "fcTL", frameControl(1, full));
    chunk(b, "fdAT", frameData(2, full));
    chunk(b, "fcTL", frameControl(3, part));
    chunk(b, "fdAT", frameData(4, part));
    chunk(b, "IEND", {});
    cases.push_back({"fcTL without data", b, {full, part}});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::shared_ptr<const AnimFile> file, plain;
    const Result opened = openAnimation(c.bytes, file);
    ASSERT_TRUE(opened) << opened.reason();
    EXPECT_EQ(file->endsEarly(), "");
    ASSERT_TRUE(openAnimation(buildApng(6, 4, c.shown), plain));
    ASSERT_EQ(file->frameCount(), plain->frameCount());
    EXPECT_EQ(file->animated(), plain->animated());
    const std::vector<RgbaImage> got = test::composeAll(file), want = test::composeAll(plain);
    for (std::size_t i = 0; i < got.size(); ++i)
      EXPECT_EQ(got[i].pixels, want[i].pixels) << "frame " << i;
    test::TempDir dir;
    const std::string path = dir / "case.png";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(c.bytes.data()), std::streamsize(c.bytes.size()));
    EXPECT_EQ(isStillImage(path), !file->animated());
  }
}

// VP8L bits, least significant first.
class BitWriter {
 public:
  void put(std::uint32_t value, int bits) {
    for (int i = 0; i < bits; ++i, ++used_) {
      if (used_ % 8 == 0)
        bytes_.push_back(0);
      bytes_.back() |= std::uint8_t(((value >> i) & 1) << (used_ % 8));
    }
  }
  // A prefix code of one 8-bit symbol: it takes no bits per pixel.
  void oneSymbol(std::uint8_t symbol) {
    put(1, 1);  // simple code
    put(0, 1);  // one symbol
    put(1, 1);  // of 8 bits
    put(symbol, 8);
  }
  const Bytes& bytes() const { return bytes_; }

 private:
  Bytes bytes_;
  std::size_t used_ = 0;
};

// A 2 x 1 lossless WebP with a colour-index transform of a one-colour palette: the first pixel
// takes index 0, the second index 1, past the palette.
Bytes paletteOverrunWebp(bool alphaBit) {
  BitWriter w;
  w.put(0x2f, 8);
  w.put(2 - 1, 14);
  w.put(1 - 1, 14);
  w.put(alphaBit, 1);
  w.put(0, 3);  // version
  w.put(1, 1);  // a transform:
  w.put(3, 2);  // colour indexing
  w.put(0, 8);  // of one colour
  w.put(0, 1);  // the palette image: no colour cache, then green, red, blue, alpha, distance
  for (std::uint8_t symbol : {20, 10, 30, 255, 0})
    w.oneSymbol(symbol);
  w.put(0, 1);  // no more transforms
  w.put(0, 1);  // the packed image (8 pixels a byte: 1 wide): no colour cache,
  w.put(0, 1);  // no meta prefix codes; green 0b10 holds the indices
  for (std::uint8_t symbol : {2, 0, 0, 255, 0})
    w.oneSymbol(symbol);
  Bytes vp8l = w.bytes();
  if (vp8l.size() % 2)
    vp8l.push_back(0);
  Bytes out = {'R', 'I', 'F', 'F'};
  const auto le32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
      out.push_back(std::uint8_t(v >> (8 * i)));
  };
  le32(std::uint32_t(4 + 8 + vp8l.size()));
  out.insert(out.end(), {'W', 'E', 'B', 'P', 'V', 'P', '8', 'L'});
  le32(std::uint32_t(w.bytes().size()));
  out.insert(out.end(), vp8l.begin(), vp8l.end());
  return out;
}

TEST(AnimInput, LosslessWebpWithoutAlphaBitIsOpaque) {
  // libwebp decodes an index past the palette to transparent black; the browser takes a frame
  // whose alpha bit is clear for opaque and shows opaque black there.
  for (const bool alphaBit : {false, true}) {
    SCOPED_TRACE(alphaBit ? "alpha bit set" : "alpha bit clear");
    std::shared_ptr<const AnimFile> file;
    const Result opened = openAnimation(paletteOverrunWebp(alphaBit), file);
    ASSERT_TRUE(opened) << opened.reason();
    const RgbaImage frame = AnimCursor(file).compose(0);
    const std::uint8_t past = alphaBit ? 0 : 255;
    EXPECT_EQ(frame.pixels, Bytes({10, 20, 30, 255, 0, 0, 0, past}));
  }
}

TEST(AnimInput, FramesOutsideTheCanvasAndHugeCanvasesAreRefused) {
  std::shared_ptr<const AnimFile> file;
  // Frame 2 sticks out: the frames before it stay.
  std::vector<Frame> outside = kThreeFrames;
  outside[2].left = 4;
  ASSERT_TRUE(openAnimation(buildApng(6, 4, outside), file));
  EXPECT_EQ(file->frameCount(), 2u);
  EXPECT_FALSE(file->endsEarly().empty());

  // Over the pixel limit, before any pixel memory is taken.
  EXPECT_EQ(openAnimation(buildApng(20000, 20000, {}), file).kind(), ErrorKind::TooLarge);
  EXPECT_EQ(openAnimation(buildApng(0x7fffffff, 1, {}), file).kind(), ErrorKind::TooLarge);
  EXPECT_EQ(openAnimation(buildApng(0x80000000u, 1, {}), file).kind(), ErrorKind::NotAnImage);
  // VP8X canvas of 16384 x 16384 and an ANIM chunk; the frames would follow.
  Bytes webp = {'R', 'I', 'F', 'F', 0, 1,    0, 0, 'W', 'E',  'B',  'P', 'V',  'P',  '8',
                'X', 10,  0,   0,   0, 0x02, 0, 0, 0,   0xff, 0x3f, 0,   0xff, 0x3f, 0,
                'A', 'N', 'I', 'M', 6, 0,    0, 0, 0,   0,    0,    0,   0,    0};
  EXPECT_EQ(openAnimation(webp, file).kind(), ErrorKind::TooLarge);
}

// Every cut of a real file: either refused with a reason, or the frames before the cut, the
// same as in the whole file, and the cut reported.
class CutFile : public testing::TestWithParam<const char*> {};

TEST_P(CutFile, EveryCutKeepsWholeFramesOrSaysWhy) {
  const Bytes bytes = corpusBytes(GetParam());
  ASSERT_FALSE(bytes.empty());
  std::shared_ptr<const AnimFile> whole;
  ASSERT_TRUE(openAnimation(bytes, whole));
  const std::vector<RgbaImage> want = test::composeAll(whole);
  std::size_t lastCount = 0;
  for (std::size_t size = 0; size < bytes.size(); ++size) {
    std::shared_ptr<const AnimFile> cut;
    const Result opened = openAnimation(Bytes(bytes.begin(), bytes.begin() + long(size)), cut);
    if (!opened) {
      EXPECT_FALSE(opened.reason().empty());
      EXPECT_EQ(lastCount, 0u) << "refused at " << size << " after showing frames";
      continue;
    }
    ASSERT_FALSE(cut->endsEarly().empty()) << "cut at " << size;
    ASSERT_GE(cut->frameCount(), lastCount) << "cut at " << size;
    lastCount = cut->frameCount();
    AnimCursor cursor(cut);
    for (std::size_t i = 0; i < cut->frameCount(); ++i)
      ASSERT_EQ(cursor.compose(i).pixels, want[i].pixels) << "cut at " << size << " frame " << i;
  }
  // A cut in IEND or in the last stream's checksum still leaves the last frame whole.
  EXPECT_GE(lastCount + 1, whole->frameCount());
}

std::string cutName(const testing::TestParamInfo<const char*>& param) {
  std::string name = std::filesystem::path(param.param).stem().string();
  std::replace_if(
      name.begin(), name.end(), [](char c) { return c == '-'; }, '_');
  return name;
}

INSTANTIATE_TEST_SUITE_P(Corpus,
                         CutFile,
                         testing::Values("generated/p05.png",
                                         "generated/q11.png",
                                         "generated/v01.webp",
                                         "generated/w05.webp",
                                         "avif/f13-420-8b-f.avif",
                                         "avif/f08-420-12b-l.avif"),
                         cutName);

TEST(AnimInput, RandomAccessRestartsFromAFrameThatNeedsNoHistory) {
  // Frame 2 replaces the whole canvas: composing frame 3 from nothing decodes frames 2 and 3.
  std::vector<Frame> frames = kThreeFrames;
  frames[2] = {0, 0, 6, 4, 0, 0, 30};
  frames.push_back({1, 1, 2, 2, 0, 1, 60});
  std::shared_ptr<const AnimFile> file;
  ASSERT_TRUE(openAnimation(buildApng(6, 4, frames), file));
  const std::vector<RgbaImage> want = test::composeAll(file);
  AnimCursor cursor(file);
  EXPECT_EQ(cursor.keyFrameFor(3), 2u);
  EXPECT_EQ(cursor.compose(3).pixels, want[3].pixels);
  EXPECT_EQ(cursor.framesDecoded(), 2u);
  EXPECT_EQ(cursor.compose(1).pixels, want[1].pixels);  // back: from the start
  EXPECT_EQ(cursor.framesDecoded(), 4u);
}

}  // namespace
}  // namespace tindrel
