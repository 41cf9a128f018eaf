// Pixel data damaged at random (bits flipped, data cut short, the file cut) decodes to exactly
// the pixels a plain LZW decoder yields before the first fault: nothing made up after a bad
// code, nothing lost before it.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/gif/LzwDecoder.h"
#include "engine/gif/LzwExtent.h"
#include "support/GifBuilder.h"
#include "support/LzwCodes.h"
#include "tindrel/FrameImage.h"

namespace tindrel {
namespace {

using test::BuiltFrame;
using test::GifBuilder;
using test::Rgb;

constexpr std::uint16_t kWidth = 37;
constexpr std::uint16_t kHeight = 29;

// Text-book GIF LZW with strings as vectors: slow and obvious. Stops at the end code, at a code
// the table does not hold yet, or when the bits run out.
std::vector<std::uint8_t> plainDecode(const std::vector<std::uint8_t>& data,
                                      int minCodeSize,
                                      std::size_t limit) {
  const unsigned clear = 1u << minCodeSize;
  std::vector<std::vector<std::uint8_t>> table;
  int width = 0;
  auto reset = [&] {
    table.assign(clear + 2, {});
    for (unsigned i = 0; i < clear; ++i)
      table[i] = {std::uint8_t(i)};
    width = minCodeSize + 1;
  };
  reset();
  std::vector<std::uint8_t> out;
  int prev = -1;
  std::size_t bit = 0;
  while (out.size() < limit && bit + std::size_t(width) <= data.size() * 8) {
    unsigned code = 0;
    for (int b = 0; b < width; ++b, ++bit)
      code |= ((data[bit / 8] >> (bit % 8)) & 1u) << b;
    if (code == clear) {
      reset();
      prev = -1;
      continue;
    }
    if (code == clear + 1)
      break;
    std::vector<std::uint8_t> entry;
    if (prev < 0) {
      if (code > clear)
        break;
      entry = table[code];
    } else if (code < table.size()) {
      entry = table[code];
      if (table.size() < 4096) {
        table.push_back(table[std::size_t(prev)]);
        table.back().push_back(entry[0]);
      }
    } else if (code == table.size() && table.size() < 4096) {
      entry = table[std::size_t(prev)];
      entry.push_back(entry[0]);
      table.push_back(entry);
    } else {
      break;
    }
    if (table.size() == (1u << width) && width < 12)
      ++width;
    out.insert(out.end(), entry.begin(), entry.end());
    prev = int(code);
  }
  if (out.size() > limit)
    out.resize(limit);
  return out;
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
        plainDecode(payload(gif, firstBlock), minCodeSize, pixels.size());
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
    std::vector<std::uint8_t> out;
    ASSERT_TRUE(decodeLzw(blocks.data(), blocks.size(), 0, minCodeSize, sound, scratch, out))
        << "trial " << trial;
    EXPECT_EQ(out, plainDecode(data, minCodeSize, sound)) << "trial " << trial;
    // In one pass, counting as it decodes: the same count, the same indices.
    std::vector<std::uint8_t> counted;
    EXPECT_EQ(decodeSoundLzw(blocks.data(), blocks.size(), 0, minCodeSize, pixels.size(), scratch,
                             counted),
              sound)
        << "trial " << trial;
    EXPECT_EQ(counted, out) << "trial " << trial;
    if (sound < pixels.size()) {
      EXPECT_FALSE(decodeLzw(blocks.data(), blocks.size(), 0, minCodeSize, sound + 1, scratch, out))
          << "trial " << trial << ": " << sound << " sound pixels";
    }
  }
}

}  // namespace
}  // namespace tindrel
