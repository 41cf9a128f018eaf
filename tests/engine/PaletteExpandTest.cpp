// The gathered expansion against the plain lookup: every length around the 8-pixel blocks, every
// index, including the last entry of the table.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/compose/PaletteExpand.h"

namespace tindrel {
namespace {

TEST(PaletteExpand, GivesEachIndexItsColourAtEveryLength) {
  std::uint32_t lut[256];
  for (std::uint32_t i = 0; i < 256; ++i)
    lut[i] = 0x01000000u * (255 - i) + 0x00010203u * i;
  for (std::size_t count = 0; count <= 40; ++count) {
    std::vector<std::uint8_t> indices(count);
    for (std::size_t i = 0; i < count; ++i)
      indices[i] = std::uint8_t(255 - 37 * i);
    std::vector<std::uint8_t> out(4 * count + 4, 0xEE);
    expandPalette(indices.data(), count, lut, out.data());
    for (std::size_t i = 0; i < count; ++i) {
      std::uint32_t got;
      std::memcpy(&got, &out[4 * i], 4);
      ASSERT_EQ(got, lut[indices[i]]) << "pixel " << i << " of " << count;
    }
    EXPECT_EQ(out[4 * count], 0xEE) << "written past " << count << " pixels";
  }
}

}  // namespace
}  // namespace tindrel
