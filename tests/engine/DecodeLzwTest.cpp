// Pixel data damaged at random (bits flipped, data cut short, the file cut) decodes to exactly
// the pixels a plain LZW decoder yields before the first fault: nothing made up after a bad
// code, nothing lost before it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "engine/gif/LzwCodeWidth.h"
#include "engine/gif/LzwDecoder.h"
#include "engine/gif/LzwExtent.h"
#include "support/GifBuilder.h"
#include "support/LzwCodes.h"
#include "support/PlainLzw.h"
#include "tindrel/FrameImage.h"

namespace tindrel {
namespace {

using test::BuiltFrame;
using test::GifBuilder;
using test::Rgb;

constexpr std::uint16_t kWidth = 37;
constexpr std::uint16_t kHeight = 29;

std::vector<std::uint8_t> indicesOf(const LzwIndices& indices) {
  return {indices.data(), indices.data() + indices.size()};
}

// The payload of the sub-blocks from `offset` that the bytes still hold.
std::vector<std::uint8_t> payload(const std::vector<std::uint8_t>& gif, std::size_t offset) {
  std::vector<std::uint8_t> out;
  while (offset < gif.size() && gif[offset] != 0) {
    const std::size_t n = std::min<std::size_t>(gif[offset], gif.size() - offset - 1);
    out.insert(out.end(), gif.begin() + std::ptrdiff_t(offset) + 1,
               gif.begin() + std::ptrdiff_t(offset + 1 + n));
    offset += 1 + n;
  }
  return out;
}

TEST(DamagedLzw, DecodesExactlyThePixelsBeforeTheFault) {
  std::vector<Rgb> palette(256);
  for (int i = 0; i < 256; ++i)
    palette[i] = {std::uint8_t(i), std::uint8_t(255 - i), 77};
  std::mt19937 rng(7);
  for (int trial = 0; trial < 400; ++trial) {
    const int minCodeSize = 2 + trial % 7;
    const unsigned colours = 1u << minCodeSize;
    // Runs and noise, so codes get long and the table fills (and is cleared or not).
    std::vector<std::uint8_t> pixels;
    while (pixels.size() < std::size_t(kWidth) * kHeight) {
      const std::uint8_t v = std::uint8_t(rng() % colours);
      pixels.insert(pixels.end(), 1 + rng() % (trial % 3 == 0 ? 40 : 3), v);
    }
    pixels.resize(std::size_t(kWidth) * kHeight);
    std::vector<std::uint8_t> data = trial % 4 == 1
                                         ? test::literalLzw(pixels, minCodeSize, false).bytes
                                         : test::lzwEncode(pixels, minCodeSize);
    const int damage = trial % 4;
    if (damage != 3) {  // flip a few bits
      for (int k = 0; k < 1 + trial % 3; ++k) {
        const std::size_t bit = rng() % (data.size() * 8);
        data[bit / 8] ^= std::uint8_t(1u << (bit % 8));
      }
    }
    if (damage >= 2)
      data.resize(rng() % (data.size() + 1));  // cut short

    BuiltFrame frame;
    frame.width = kWidth;
    frame.height = kHeight;
    frame.rawData = data;
    frame.minCodeSize = minCodeSize;
    GifBuilder builder(kWidth, kHeight);
    builder.globalPalette(palette).frame(frame);
    std::vector<std::uint8_t> gif = builder.build();
    const std::size_t firstBlock = builder.descriptorOffsets()[0] + 10 + 1;
    if (trial % 5 == 4)
      gif.resize(firstBlock + rng() % (gif.size() - firstBlock));  // file cut

    const std::vector<std::uint8_t> decoded =
        test::plainLzwDecode(payload(gif, firstBlock), minCodeSize, pixels.size());
    std::vector<std::uint8_t> expected(pixels.size() * 4, 0);
    for (std::size_t i = 0; i < decoded.size(); ++i) {
      const Rgb& c = palette[decoded[i]];
      expected[i * 4] = c[0];
      expected[i * 4 + 1] = c[1];
      expected[i * 4 + 2] = c[2];
      expected[i * 4 + 3] = 255;
    }
    const FrameImage image = FrameImage::fromBytes(gif);
    ASSERT_TRUE(image.loadResult()) << "trial " << trial << ": " << image.loadResult().reason();
    ASSERT_EQ(image.activeFrame().pixels, expected)
        << "trial " << trial << ": " << decoded.size() << " pixels expected";
  }
}

// The fast decoder is only ever asked for the sound pixels; asked for more than the data holds
// it must refuse (the caller then falls back to giflib), never invent indices. Decoding and
// counting in one pass stops where the count does.
TEST(DamagedLzw, FastDecoderGivesTheSoundPixelsAndRefusesMore) {
  std::mt19937 rng(11);
  for (int trial = 0; trial < 60; ++trial) {
    const int minCodeSize = 2 + trial % 7;
    std::vector<std::uint8_t> pixels(500 + rng() % 3000);
    for (std::uint8_t& p : pixels)
      p = std::uint8_t(rng() % (trial % 2 ? 3 : 1u << minCodeSize));
    std::vector<std::uint8_t> data = test::lzwEncode(pixels, minCodeSize);
    if (trial % 3 == 0)
      data[rng() % data.size()] ^= 0x10;  // a bad code somewhere, or a different picture
    if (trial % 3 == 1)
      data.resize(rng() % data.size());
    std::vector<std::uint8_t> blocks;  // as sub-blocks, terminator included
    for (std::size_t at = 0; at < data.size(); at += 255) {
      const std::size_t n = std::min<std::size_t>(255, data.size() - at);
      blocks.push_back(std::uint8_t(n));
      blocks.insert(blocks.end(), data.begin() + std::ptrdiff_t(at),
                    data.begin() + std::ptrdiff_t(at + n));
    }
    blocks.push_back(0);

    const std::uint64_t sound =
        countLzwPixels(blocks.data(), blocks.size(), 0, minCodeSize, pixels.size());
    std::vector<std::uint8_t> scratch;
    LzwIndices out;
    ASSERT_TRUE(decodeLzw(blocks.data(), blocks.size(), 0, minCodeSize, sound, scratch, out))
        << "trial " << trial;
    EXPECT_EQ(indicesOf(out), test::plainLzwDecode(data, minCodeSize, sound)) << "trial " << trial;
    // In one pass, counting as it decodes: the same count, the same indices.
    LzwIndices counted;
    EXPECT_EQ(decodeSoundLzw(blocks.data(), blocks.size(), 0, minCodeSize, pixels.size(), scratch,
                             counted),
              sound)
        << "trial " << trial;
    EXPECT_EQ(indicesOf(counted), indicesOf(out)) << "trial " << trial;
    if (sound < pixels.size()) {
      EXPECT_FALSE(decodeLzw(blocks.data(), blocks.size(), 0, minCodeSize, sound + 1, scratch, out))
          << "trial " << trial << ": " << sound << " sound pixels";
    }
  }
}

// giflib's rule in giflib's terms (RunningCode, MaxCode1, RunningBits), which the countdown in
// LzwCodeWidth must follow step for step, with clear codes at any distance.
TEST(LzwCodeWidth, StepsAsGiflibDoes) {
  for (int minCodeSize = 1; minCodeSize <= 11; ++minCodeSize) {
    for (const int clearEvery : {1, 2, 3, 7, 300, 4093, 1 << 30}) {
      unsigned running = 0;
      unsigned maxCode1 = 0;
      int bits = 0;
      auto reset = [&] {
        bits = minCodeSize + 1;
        maxCode1 = 1u << bits;
        running = (1u << minCodeSize) + 2;
      };
      reset();
      LzwCodeWidth width(minCodeSize);
      for (int i = 0; i < 10000; ++i) {
        ASSERT_EQ(width.bits(), bits) << minCodeSize << " every " << clearEvery << " code " << i;
        ASSERT_EQ(width.mask(), (1u << bits) - 1);
        if (running < 4097 && ++running > maxCode1 && bits < 12) {
          maxCode1 <<= 1;
          ++bits;
        }
        width.step();
        if (i % clearEvery == clearEvery - 1) {
          reset();
          width.reset();
        }
      }
    }
  }
}

// Streams that take the decoder's every path: strings that end in their own first index
// (KwKwK) short and longer than its 16-byte copies, long strings up to the last pixel, every
// code size, a full table kept without a clear code, and faults at the first code after a clear
// code or inside the hot loop. Each is decoded with every limit up to past its end, so strings
// end exactly at, and run past, the last pixel.
struct LzwCase {
  std::string name;
  int minCodeSize;
  std::vector<std::uint8_t> data;
  std::uint64_t sound;               // pixels before the end or the fault
  std::vector<std::uint8_t> pixels;  // when known without decoding; else plainLzwDecode()'s
};

void PrintTo(const LzwCase& c, std::ostream* os) {
  *os << c.name;
}

LzwCase encoded(std::string name, int minCodeSize, std::vector<std::uint8_t> pixels) {
  std::vector<std::uint8_t> data = test::lzwEncode(pixels, minCodeSize);
  const std::uint64_t sound = pixels.size();
  return {std::move(name), minCodeSize, std::move(data), sound, std::move(pixels)};
}

LzwCase written(std::string name, const test::LzwCodeWriter& writer, std::uint64_t sound) {
  return {std::move(name), writer.minCodeSize(), writer.bytes(), sound, {}};
}

std::vector<LzwCase> lzwCases() {
  std::vector<LzwCase> cases;
  std::mt19937 rng(5);
  // One index: each code is the string just defined, one longer each time (up to 77).
  cases.push_back(encoded("run", 2, std::vector<std::uint8_t>(3000, 1)));
  {
    std::vector<std::uint8_t> pixels;  // runs of 1 to 60 over two indices
    while (pixels.size() < 3000)
      pixels.insert(pixels.end(), 1 + rng() % 60, std::uint8_t(rng() % 2));
    cases.push_back(encoded("two-index runs", 1, pixels));
  }
  {
    std::vector<std::uint8_t> block(40);  // strings of 17 and more copied from far back
    for (std::uint8_t& p : block)
      p = std::uint8_t(rng());
    std::vector<std::uint8_t> pixels;
    for (int i = 0; i < 100; ++i)
      pixels.insert(pixels.end(), block.begin(), block.end());
    cases.push_back(encoded("repeated block", 8, pixels));
  }
  for (int minCodeSize = 1; minCodeSize <= 11; ++minCodeSize) {
    const unsigned colours = std::min(1u << minCodeSize, 256u);
    std::vector<std::uint8_t> pixels;
    while (pixels.size() < 3000)
      pixels.insert(pixels.end(), 1 + rng() % 4, std::uint8_t(rng() % colours));
    cases.push_back(encoded("code size " + std::to_string(minCodeSize), minCodeSize, pixels));
  }
  {
    // Strings 2..61 long (each code the one just defined), then literals until the table is
    // full, then codes of the full table: the longest string, the last entry, a middle one.
    test::LzwCodeWriter w(3);
    w.clear();
    w.code(1);
    std::uint64_t pixels = 1;
    for (unsigned length = 2; length <= 61; ++length) {
      w.code(w.nextCode());
      pixels += length;
    }
    while (!w.tableFull()) {
      w.code(rng() % 8);
      ++pixels;
    }
    w.code(w.clearCode() + 2 + 59);
    w.code(4095);
    w.code(w.clearCode() + 2 + 20);
    w.code(5);
    w.end();
    cases.push_back(written("full table", w, pixels + 61 + 2 + 22 + 1));
  }
  {
    test::LzwCodeWriter w(4);  // two clear codes, then a table code first: 3 pixels
    w.clear();
    w.clear();
    w.code(3);
    w.code(w.nextCode());
    w.clear();
    w.code(w.clearCode() + 2);
    w.code(3);
    cases.push_back(written("table code after a clear", w, 3));
  }
  {
    // 1 + 2 + 3 + 4 pixels, a clear code, 1 + 2 pixels, then a code beyond the new table
    // that the table before the clear code had.
    test::LzwCodeWriter w(5);
    w.clear();
    w.code(7);
    for (int i = 0; i < 3; ++i)
      w.code(w.nextCode());
    w.clear();
    w.code(7);
    w.code(w.nextCode());
    w.code(w.nextCode() + 1);
    w.code(7);
    cases.push_back(written("code beyond the table", w, 13));
  }
  {
    test::LzwCodeWriter w(6);  // 1 + 2 + 3 pixels, then the end code in the hot loop
    w.clear();
    w.code(9);
    w.code(w.nextCode());
    w.code(w.nextCode());
    w.end();
    w.code(9);
    cases.push_back(written("end code", w, 6));
  }
  {
    test::LzwCodeWriter w(9);  // 1 + 2 pixels, then a literal no palette index can hold
    w.clear();
    w.code(200);
    w.code(w.nextCode());
    w.code(300);
    w.code(200);
    cases.push_back(written("literal above 255", w, 3));
  }
  {
    test::LzwCodeWriter w(10);  // the same as the first code, the lowest such literal
    w.clear();
    w.code(256);
    w.code(200);
    cases.push_back(written("first literal above 255", w, 0));
  }
  return cases;
}

class LzwCases : public testing::TestWithParam<LzwCase> {};

TEST_P(LzwCases, DecodeEveryLimitAsTheCountSays) {
  const LzwCase& c = GetParam();
  const std::vector<std::uint8_t> blocks = test::subBlocks(c.data);
  const std::uint64_t unlimited = std::uint64_t(1) << 32;
  ASSERT_EQ(countLzwPixels(blocks.data(), blocks.size(), 0, c.minCodeSize, unlimited), c.sound);
  const std::vector<std::uint8_t> expected =
      c.pixels.empty() ? test::plainLzwDecode(c.data, c.minCodeSize, c.sound) : c.pixels;
  ASSERT_EQ(expected.size(), c.sound);

  std::vector<std::uint8_t> scratch;
  LzwIndices out;  // one for all limits, as a decoding thread keeps it
  for (std::uint64_t limit = 1; limit <= c.sound + 1; ++limit) {
    const std::uint64_t sound = std::min(limit, c.sound);
    ASSERT_EQ(decodeSoundLzw(blocks.data(), blocks.size(), 0, c.minCodeSize, limit, scratch, out),
              sound)
        << "limit " << limit;
    ASSERT_EQ(countLzwPixels(blocks.data(), blocks.size(), 0, c.minCodeSize, limit), sound);
    ASSERT_TRUE(std::equal(out.data(), out.data() + out.size(), expected.begin()))
        << "limit " << limit;
  }
  if (c.sound > 0) {
    EXPECT_TRUE(decodeLzw(blocks.data(), blocks.size(), 0, c.minCodeSize, c.sound, scratch, out));
  }
  EXPECT_FALSE(
      decodeLzw(blocks.data(), blocks.size(), 0, c.minCodeSize, c.sound + 1, scratch, out));
}

INSTANTIATE_TEST_SUITE_P(Streams,
                         LzwCases,
                         testing::ValuesIn(lzwCases()),
                         [](const testing::TestParamInfo<LzwCase>& tested) {
                           std::string name = tested.param.name;
                           std::replace_if(
                               name.begin(), name.end(), [](char ch) { return !std::isalnum(ch); },
                               '_');
                           return name;
                         });

}  // namespace
}  // namespace tindrel
