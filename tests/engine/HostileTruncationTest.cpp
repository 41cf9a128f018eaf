// A GIF cut off at every byte, as a failed download leaves it: opening never crashes, every frame
// whose data arrived whole is kept as it is in the whole file, and a frame cut inside its pixel
// data keeps every pixel decoded before the cut (whole rows, then part of one) over the previous
// canvas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "support/GifBuilder.h"
#include "support/LzwCodes.h"
#include "tindrel/FrameImage.h"

namespace tindrel {
namespace {

constexpr std::uint16_t kWidth = 64;
constexpr std::uint16_t kHeight = 24;
constexpr int kMinCodeSize = 3;  // 8 colours
constexpr std::size_t kFrames = 3;

const std::vector<test::Rgb> kPalette = {{0, 0, 0},     {255, 0, 0},    {0, 255, 0},
                                         {0, 0, 255},   {255, 255, 0},  {0, 255, 255},
                                         {255, 0, 255}, {255, 255, 255}};

// Display rows in the order the file stores them.
std::vector<int> storedRowOrder(bool interlaced) {
  std::vector<int> rows;
  if (!interlaced) {
    for (int y = 0; y < kHeight; ++y)
      rows.push_back(y);
    return rows;
  }
  for (auto [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
    for (int y = start; y < kHeight; y += step)
      rows.push_back(y);
  return rows;
}

// Every pixel of frame f differs from the same pixel of frame f - 1, so each pixel of a cut frame
// shows whether it was decoded. The second frame is interlaced.
struct Animation {
  std::vector<std::uint8_t> gif;
  std::vector<RgbaImage> frames;       // as the whole file shows them
  std::vector<test::LiteralLzw> data;  // per frame, a code per pixel
  std::vector<std::size_t> dataStart;  // offset of each frame's first sub-block length byte
  std::vector<std::vector<int>> rowOrder;
};

Animation buildAnimation() {
  Animation a;
  test::GifBuilder builder(kWidth, kHeight);
  builder.globalPalette(kPalette);
  for (std::size_t f = 0; f < kFrames; ++f) {
    const bool interlaced = f == 1;
    std::vector<std::uint8_t> display(std::size_t(kWidth) * kHeight);
    RgbaImage expected{kWidth, kHeight, std::vector<std::uint8_t>(display.size() * 4)};
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const std::uint8_t index = std::uint8_t((x * 3 + y * 5 + f * 7) % 8);
        display[std::size_t(y) * kWidth + x] = index;
        std::uint8_t* pixel = expected.row(std::uint32_t(y)) + x * 4;
        std::copy(kPalette[index].begin(), kPalette[index].end(), pixel);
        pixel[3] = 255;
      }
    }
    a.rowOrder.push_back(storedRowOrder(interlaced));
    std::vector<std::uint8_t> stored;
    for (int y : a.rowOrder.back())
      stored.insert(stored.end(), display.begin() + y * kWidth, display.begin() + (y + 1) * kWidth);
    a.data.push_back(test::literalLzw(stored, kMinCodeSize));

    test::BuiltFrame frameLayout;
    frameLayout.width = kWidth;
    frameLayout.height = kHeight;
    frameLayout.interlaced = interlaced;
    frameLayout.minCodeSize = kMinCodeSize;
    frameLayout.rawData = a.data.back().bytes;
    builder.frame(frameLayout);
    a.frames.push_back(std::move(expected));
  }
  a.gif = builder.build();
  for (std::size_t offset : builder.descriptorOffsets())
    a.dataStart.push_back(offset + 10 + 1);  // descriptor, LZW minimum code size
  return a;
}

// Bytes of LZW data in the first `available` bytes of a frame's sub-blocks, and whether all of
// them arrived (only the terminator may be missing).
struct DataArrived {
  std::size_t bytes = 0;
  bool complete = false;
};

DataArrived dataArrived(std::size_t total, std::size_t available) {
  DataArrived arrived;
  std::size_t at = 0;
  for (std::size_t left = total; left > 0 && at < available;) {
    const std::size_t block = std::min<std::size_t>(255, left);
    arrived.bytes += std::min(block, available - at - 1);
    at += 1 + block;
    left -= block;
  }
  arrived.complete = arrived.bytes == total;
  return arrived;
}

std::size_t pixelsDecodable(const test::LiteralLzw& data, std::size_t bytes) {
  return std::size_t(std::upper_bound(data.endBit.begin(), data.endBit.end(), bytes * 8) -
                     data.endBit.begin());
}

// Checks frame `f` as shown after a cut in its data: its first `decoded` pixels in stored order
// (whole rows, then part of one) show the frame, the rest the previous canvas.
::testing::AssertionResult keepsDecodedPixels(const Animation& a,
                                              std::size_t f,
                                              const RgbaImage& shown,
                                              std::size_t decoded) {
  const RgbaImage previous =
      f == 0 ? RgbaImage{kWidth, kHeight, std::vector<std::uint8_t>(a.frames[0].pixels.size())}
             : a.frames[f - 1];
  for (std::size_t i = 0; i < a.rowOrder[f].size(); ++i) {
    const auto y = std::uint32_t(a.rowOrder[f][i]);
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      const std::uint8_t* pixel = shown.row(y) + x * 4;
      const bool wasDecoded = i * kWidth + x < decoded;
      const RgbaImage& expected = wasDecoded ? a.frames[f] : previous;
      if (!std::equal(pixel, pixel + 4, expected.row(y) + x * 4))
        return ::testing::AssertionFailure()
               << "pixel " << x << " of display row " << y << " (stored " << i << ") should show "
               << (wasDecoded ? "the frame" : "the previous canvas") << ", " << decoded
               << " pixels decoded";
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(HostileTruncation, EveryPrefixKeepsWholeFramesAndTheRowsDecodedSoFar) {
  const Animation a = buildAnimation();
  std::set<std::size_t> partialFrames;
  for (std::size_t cut = 0; cut <= a.gif.size(); ++cut) {
    SCOPED_TRACE("cut after " + std::to_string(cut) + " of " + std::to_string(a.gif.size()) +
                 " bytes");
    FrameImage image =
        FrameImage::fromBytes(std::vector<std::uint8_t>(a.gif.begin(), a.gif.begin() + cut));

    // Frames whose data lies wholly before the cut, then the one the cut falls in, which may
    // count once its descriptor is whole.
    std::size_t whole = 0;
    while (whole < kFrames && a.dataStart[whole] < cut &&
           dataArrived(a.data[whole].bytes.size(), cut - a.dataStart[whole]).complete)
      ++whole;
    const bool started = whole < kFrames && cut + 1 >= a.dataStart[whole];

    ASSERT_LE(image.frameCount(), whole + (started ? 1 : 0)) << "frames invented";
    ASSERT_GE(image.frameCount(), whole) << "whole frames lost: " << image.loadResult().reason();
    if (image.frameCount() > 0) {
      EXPECT_EQ(image.width(), kWidth);
      EXPECT_EQ(image.height(), kHeight);
    } else {
      EXPECT_FALSE(image.loadResult().reason().empty()) << "an empty image says why";
    }
    for (std::size_t f = 0; f < whole; ++f) {
      image.selectActiveFrame(f);
      ASSERT_EQ(image.activeFrame().pixels, a.frames[f].pixels) << "whole frame " << f;
    }
    if (!started)
      continue;

    const std::size_t available = cut > a.dataStart[whole] ? cut - a.dataStart[whole] : 0;
    const std::size_t pixels =
        pixelsDecodable(a.data[whole], dataArrived(a.data[whole].bytes.size(), available).bytes);
    if (image.frameCount() == whole) {
      EXPECT_EQ(pixels, 0u) << "frame " << whole << " dropped though pixels of it arrived";
      continue;
    }
    image.selectActiveFrame(whole);
    ASSERT_TRUE(keepsDecodedPixels(a, whole, image.activeFrame(), pixels)) << "frame " << whole;
    partialFrames.insert(whole);
  }
  EXPECT_EQ(partialFrames.size(), kFrames) << "each frame was seen cut short";
}

}  // namespace
}  // namespace tindrel
