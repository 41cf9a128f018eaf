// Many tiny frames on a huge canvas: every frame costs a whole canvas to compose and write, so a
// small GIF, APNG or WebP may not ask for more frames x canvas pixels than its size allows
// (io/Limits.h).
#include <gtest/gtest.h>
#include <webp/encode.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimFile.h"
#include "engine/input/OpenAnimation.h"
#include "engine/io/Limits.h"
#include "support/AnimDamage.h"
#include "support/GifBuilder.h"
#include "tindrel/ImageFile.h"

namespace tindrel {
namespace {

using Bytes = std::vector<std::uint8_t>;
// A canvas of this side is 100,000,000 pixels, and the side still fits the 16-bit width and height
// of a GIF screen.
constexpr std::uint32_t kSide = 10000;

// Appends the low `bytes` bytes of v, lowest first, and drops anything above them, which gives
// WebP its 24-bit fields.
void le(Bytes& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i)
    out.push_back(std::uint8_t(v >> (8 * i)));
}
void be32(Bytes& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(std::uint8_t(v >> shift));
}

// `frames` 8 x 8 lossless frames spread over a 10000 x 10000 canvas.
Bytes tinyFramesWebp(std::uint32_t frames) {
  std::vector<std::uint8_t> rgba(8 * 8 * 4, 200);
  std::uint8_t* encoded = nullptr;
  // The stride of 32 is 8 pixels of 4 bytes.
  const std::size_t size = WebPEncodeLosslessRGBA(rgba.data(), 8, 8, 32, &encoded);
  const Bytes vp8l(encoded + 12, encoded + size);  // the still file's VP8L chunk
  WebPFree(encoded);
  Bytes body = {'W', 'E', 'B', 'P', 'V', 'P', '8', 'X'};
  le(body, 10, 4);
  le(body, 0x02, 4);  // animation
  // WebP stores canvas and frame sides less one, so 9999 here means 10000 and the 7s below mean 8.
  le(body, kSide - 1, 3);
  le(body, kSide - 1, 3);
  body.insert(body.end(), {'A', 'N', 'I', 'M'});
  le(body, 6, 4);
  le(body, 0, 4);
  le(body, 0, 2);
  for (std::uint32_t i = 0; i < frames; ++i) {
    Bytes frame;
    // Offsets are stored halved. The largest, 4989, puts a frame at 9978, and 9978 + 8 = 9986
    // stays inside the canvas.
    le(frame, (i * 19) % 4990, 3);  // x / 2
    le(frame, (i * 45) % 4990, 3);  // y / 2
    le(frame, 7, 3);
    le(frame, 7, 3);
    le(frame, 100, 3);
    frame.push_back(0);
    frame.insert(frame.end(), vp8l.begin(), vp8l.end());
    body.insert(body.end(), {'A', 'N', 'M', 'F'});
    le(body, std::uint32_t(frame.size()), 4);
    body.insert(body.end(), frame.begin(), frame.end());
    // RIFF chunks start at even offsets; the padding byte is not counted in the chunk's size.
    if (frame.size() & 1)
      body.push_back(0);
  }
  Bytes out = {'R', 'I', 'F', 'F'};
  le(out, std::uint32_t(body.size()), 4);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// A 10000 x 10000 APNG: a full first frame, then `frames` 1 x 1 frames whose fdAT holds 2 bytes.
Bytes twoByteFramesApng(std::uint32_t frames) {
  Bytes out = test::pngRgbaHeader(kSide, kSide);
  Bytes actl;
  // The count in acTL includes the full first frame, so 1000 tiny frames are announced as 1001.
  be32(actl, frames + 1);
  be32(actl, 0);
  test::appendPngChunk(out, "acTL", actl);
  // fcTL and fdAT chunks share one numbering: the first frame's fcTL takes 0, then each tiny frame
  // takes two numbers, 1 and 2, 3 and 4, and so on.
  std::uint32_t sequence = 0;
  const auto fctl = [&](std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h) {
    Bytes c;
    for (std::uint32_t v : {sequence++, w, h, x, y})
      be32(c, v);
    c.insert(c.end(), {0, 1, 0, 10, 0, 0});
    test::appendPngChunk(out, "fcTL", c);
  };
  fctl(0, 0, kSide, kSide);
  // Only a two-byte zlib header, with no pixel data behind it: decoding could not produce this
  // frame, so a refusal for size has to come from the headers.
  test::appendPngChunk(out, "IDAT", {0x78, 0x01});
  for (std::uint32_t i = 0; i < frames; ++i) {
    fctl((i * 37) % kSide, (i * 91) % kSide, 1, 1);
    Bytes fdat;
    be32(fdat, sequence++);
    fdat.insert(fdat.end(), {1, 2});
    test::appendPngChunk(out, "fdAT", fdat);
  }
  test::appendPngChunk(out, "IEND", {});
  return out;
}

// A 10000 x 10000 screen and `frames` 1 x 1 frames.
Bytes tinyFramesGif(std::uint32_t frames) {
  test::GifBuilder gif{std::uint16_t(kSide), std::uint16_t(kSide)};
  gif.globalPalette({{0, 0, 0}, {255, 255, 255}});
  for (std::uint32_t i = 0; i < frames; ++i) {
    test::BuiltFrame frame;
    frame.left = std::uint16_t((i * 37) % kSide);
    frame.top = std::uint16_t((i * 91) % kSide);
    frame.width = frame.height = 1;
    frame.indices = {1};
    frame.control = true;
    frame.delay = 10;
    gif.frame(frame);
  }
  return gif.build();
}

TEST(FramePixels, TinyFramesOnAHugeCanvasAreRefusedBeforeAnyFrameIsDecoded) {
  // Each file asks for at least 1000 x 100,000,000 = 10^11 pixels.
  const Bytes cases[] = {tinyFramesWebp(1000), twoByteFramesApng(1000), tinyFramesGif(1000)};
  for (const Bytes& bytes : cases) {
    ImageFile file;
    const Result opened = openImageBytes(bytes, file);
    EXPECT_EQ(opened.kind(), ErrorKind::TooLarge);
    EXPECT_NE(opened.reason().find("too many frames for the file's size: "), std::string::npos)
        << opened.reason();
    EXPECT_NE(opened.reason().find(" of 10000 \u00d7 10000 pixels from " +
                                   std::to_string(bytes.size()) + " bytes, at most "),
              std::string::npos)
        << opened.reason();
  }
}

// Up to kFreeFramePixels any file may ask for; beyond it, kFramePixelsPerByte for each byte.
TEST(FramePixels, TheBoundIsWholeCanvasesPerByteAboveAFloor) {
  // 64 bits, because a thousand canvases overflow 32.
  const std::uint64_t canvas = std::uint64_t(kSide) * kSide;
  // The division rounds down, so 42 canvases fit under the floor and a 43rd passes it. The files
  // are small enough that their bytes do not earn that extra canvas.
  const std::uint64_t free = kFreeFramePixels / canvas;  // 42
  std::shared_ptr<const AnimFile> file;
  ASSERT_TRUE(openAnimation(tinyFramesWebp(std::uint32_t(free)), file));
  EXPECT_EQ(file->frameCount(), free);
  EXPECT_EQ(openAnimation(tinyFramesWebp(std::uint32_t(free + 1)), file).kind(),
            ErrorKind::TooLarge);
  ImageFile gif;
  ASSERT_TRUE(openImageBytes(tinyFramesGif(std::uint32_t(free)), gif));
  EXPECT_EQ(gif.frameCount(), free);
  EXPECT_EQ(openImageBytes(tinyFramesGif(std::uint32_t(free + 1)), gif).kind(),
            ErrorKind::TooLarge);

  // Rounded up to the fewest bytes whose allowance covers 1000 canvases, so one byte less, or one
  // canvas more, must tip the answer.
  const std::uint64_t bytesFor1000 =
      (canvas * 1000 + kFramePixelsPerByte - 1) / kFramePixelsPerByte;
  EXPECT_FALSE(tooManyFramePixels(1000, canvas, bytesFor1000));
  EXPECT_TRUE(tooManyFramePixels(1001, canvas, bytesFor1000));
  EXPECT_TRUE(tooManyFramePixels(1000, canvas, bytesFor1000 - 1));
  // 2^31 single pixels stay below the floor of at least 42 canvases (4.2 x 10^9), so even one byte
  // is enough.
  EXPECT_FALSE(tooManyFramePixels(std::uint64_t(1) << 31, 1, 1));  // small canvases: no bound
  EXPECT_FALSE(tooManyFramePixels(0, 0, 0));
}

}  // namespace
}  // namespace tindrel
