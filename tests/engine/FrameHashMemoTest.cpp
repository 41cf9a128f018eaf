// FrameHashMemo gives pixelHashOf()'s value (the one-shot XXH3-128 of the RGBA bytes) for every
// frame, whatever it shares with the frame hashed before: sizes on both sides of XXH3's block
// and stripe edges, one changed pixel in the first, a middle or the last block, a changed
// palette entry, another size in between.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/hash/FrameHashMemo.h"
#include "tindrel/IndexedImage.h"
#include "tindrel/PixelHash.h"

namespace tindrel {
namespace {

IndexedImage randomImage(std::size_t pixels, unsigned seed) {
  std::mt19937 rng(seed);
  IndexedImage image;
  image.width = std::uint32_t(pixels);
  image.height = 1;
  image.indices.push_back(3);  // shown: its colour changes below
  for (std::size_t i = 1; i < pixels; ++i)
    image.indices.push_back(std::uint8_t(rng() % 40));  // a few beyond the palette
  for (int i = 0; i < 32; ++i)
    image.palette.push_back(
        {std::uint8_t(rng()), std::uint8_t(rng()), std::uint8_t(rng()), std::uint8_t(rng())});
  return image;
}

// What a walk through an animation hands the memo, one frame after another.
std::vector<IndexedImage> framesLike(std::size_t pixels) {
  const IndexedImage first = randomImage(pixels, unsigned(pixels));
  std::vector<IndexedImage> frames{first, first};
  for (const std::size_t at : {std::size_t(0), pixels / 2, pixels - 1}) {
    IndexedImage changed = frames.back();
    changed.indices[at] = std::uint8_t(changed.indices[at] + 1);
    frames.push_back(changed);
  }
  frames.push_back(first);
  IndexedImage recoloured = first;
  recoloured.palette[3][1] ^= 0x40;
  frames.push_back(recoloured);
  frames.push_back(randomImage(pixels + 256, 7));
  frames.push_back(first);
  frames.push_back(randomImage(pixels, 99));
  return frames;
}

TEST(FrameHashMemo, GivesTheOneShotHashWhateverTheFramesShare) {
  // 240 bytes and below: XXH3's short paths; 1024 bytes a block; 64 a stripe.
  for (const std::size_t pixels : {1, 60, 61, 255, 256, 257, 272, 300, 4096, 4097, 4111, 3847}) {
    FrameHashMemo memo;
    const std::vector<IndexedImage> frames = framesLike(pixels);
    for (std::size_t f = 0; f < frames.size(); ++f)
      ASSERT_EQ(memo.hash(frames[f]), pixelHashOf(frames[f])) << pixels << " pixels, frame " << f;
  }
}

TEST(FrameHashMemo, SharedByThreadsGivesEachFrameItsHash) {
  const std::vector<IndexedImage> frames = framesLike(5000);
  FrameHashMemo memo;
  std::vector<PixelHash> got(frames.size() * 2);
  const auto hashHalf = [&](std::size_t parity) {
    for (std::size_t i = parity; i < got.size(); i += 2)
      got[i] = memo.hash(frames[i % frames.size()]);
  };
  std::thread other(hashHalf, 1);
  hashHalf(0);
  other.join();
  for (std::size_t i = 0; i < got.size(); ++i)
    EXPECT_EQ(got[i], pixelHashOf(frames[i % frames.size()])) << "frame " << i;
}

}  // namespace
}  // namespace tindrel
