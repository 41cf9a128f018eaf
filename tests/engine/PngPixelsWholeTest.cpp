// The damage check's shortcut (pngPixelsWhole: inflate, then look at the filter bytes) answers
// as decoding the pixels does, on whole, cut and damaged streams, plain and interlaced.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/apng/PngPixels.h"
#include "support/AnimDamage.h"

namespace tindrel {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Filtered RGB rows of a w x h image (one pass), each row's filter byte `filter`, samples varied.
Bytes rows(std::uint32_t w, std::uint32_t h, std::uint8_t filter) {
  Bytes raw;
  for (std::uint32_t y = 0; y < h; ++y) {
    raw.push_back(filter);
    for (std::uint32_t x = 0; x < w * 3; ++x)
      raw.push_back(std::uint8_t(x * 7 + y * 13));
  }
  return raw;
}

TEST(PngPixelsWhole, AnswersAsDecodingThePixelsDoes) {
  constexpr std::uint32_t w = 9, h = 7;
  PngPixelFormat plain;
  plain.colourType = 2;
  PngPixelFormat interlaced = plain;
  interlaced.interlaced = true;
  Bytes badFilter = rows(w, h, 4);
  badFilter[3 * (1 + w * 3)] = 5;  // row 3 names no filter
  Bytes badLastFilter = rows(w, h, 1);
  badLastFilter[(h - 1) * (1 + w * 3)] = 200;
  Bytes extra = rows(w, h, 0);
  extra.insert(extra.end(), 40, 0x55);  // more than the image needs: ignored
  Bytes short1 = rows(w, h, 0);
  short1.pop_back();
  // Adam7 of 9 x 7 RGB, pass by pass rows x (filter byte + 3 bytes a pixel): 1 x 2, 1 x 1,
  // 1 x 3, 2 x 2, 2 x 5, 4 x 4, 3 x 9 pixels.
  const std::size_t adam7Bytes = 7 + 4 + 10 + 2 * 7 + 2 * 16 + 4 * 13 + 3 * 28;
  Bytes adam7(adam7Bytes, 0);
  Bytes adam7Bad = adam7;
  adam7Bad[adam7Bytes - 28] = 9;  // the last row of the last pass
  Bytes brokenHeader = test::zlibStream(rows(w, h, 0));
  brokenHeader[0] = 0x79;
  const struct Case {
    const char* what;
    PngPixelFormat format;
    Bytes compressed;
    bool whole;
  } cases[] = {
      {"whole", plain, test::zlibStream(rows(w, h, 2)), true},
      {"a row with no known filter", plain, test::zlibStream(badFilter), false},
      {"the last row with no known filter", plain, test::zlibStream(badLastFilter), false},
      {"more data than needed", plain, test::zlibStream(extra), true},
      {"one byte short", plain, test::zlibStream(short1), false},
      {"the stream cut in half", plain,
       [&] {
         Bytes z = test::zlibStream(rows(w, h, 0));
         z.resize(z.size() / 2);
         return z;
       }(),
       false},
      {"no zlib header", plain, brokenHeader, false},
      {"interlaced, whole", interlaced, test::zlibStream(adam7), true},
      {"interlaced, a bad filter in the last pass", interlaced, test::zlibStream(adam7Bad), false},
      {"interlaced, one byte short", interlaced, test::zlibStream(Bytes(adam7Bytes - 1, 0)), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RgbaImage decoded;
    std::uint32_t rowsDecoded = 0;
    decodePngPixels(c.format, c.compressed.data(), c.compressed.size(), w, h, decoded, rowsDecoded);
    Bytes scratch(3, 0xee);  // a buffer reused from a larger frame holds old bytes
    EXPECT_EQ(rowsDecoded == h, c.whole);
    EXPECT_EQ(pngPixelsWhole(c.format, c.compressed.data(), c.compressed.size(), w, h, scratch),
              c.whole);
  }
}

}  // namespace
}  // namespace tindrel
