#include <gtest/gtest.h>

#include <cstdint>
#include <variant>

#include "engine/write/JobImageSpares.h"

namespace tindrel {
namespace {

IndexedImage indexedOf(std::uint32_t width, std::uint32_t height, std::uint8_t first) {
  IndexedImage image;
  image.width = width;
  image.height = height;
  for (std::uint32_t i = 0; i < width * height; ++i)
    image.indices.push_back(std::uint8_t(first + i));
  image.palette.assign(256, {1, 2, 3, 255});
  return image;
}

// A copy made in a spare's memory must be exactly the new picture, whatever the spare held
// before: larger, smaller or of the other kind.
TEST(JobImageSpares, CopyIsExactWhateverTheSpareHeld) {
  RgbaImage rgba;
  rgba.width = 3;
  rgba.height = 1;
  rgba.pixels = {9, 9, 9, 9, 8, 8, 8, 8, 7, 7, 7, 7};
  const JobImage before[] = {indexedOf(8, 8, 50), indexedOf(1, 1, 7), rgba};
  const IndexedImage wanted = indexedOf(4, 2, 0);
  for (const JobImage& spare : before) {
    JobImageSpares spares(2);
    spares.giveBack(JobImage(spare));
    const JobImage copy = spares.copyOf(wanted);
    const IndexedImage& indexed = std::get<IndexedImage>(copy);
    EXPECT_EQ(indexed.width, 4u);
    EXPECT_EQ(indexed.height, 2u);
    EXPECT_EQ(indexed.indices, wanted.indices);
    EXPECT_EQ(indexed.palette, wanted.palette);

    const JobImage rgbaCopy = spares.copyOf(rgba);
    EXPECT_EQ(std::get<RgbaImage>(rgbaCopy).pixels, rgba.pixels);
  }
}

}  // namespace
}  // namespace tindrel
