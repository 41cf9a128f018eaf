// Frames written as WebP or JPEG: lossless WebP gives back every RGBA byte (the colour under a
// fully transparent pixel too), JPEG puts each pixel over the background first.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

#include "engine/write/FrameFileEncoder.h"
#include "tindrel/FrameImage.h"

namespace tindrel {
namespace {

// A picture with opaque, half and fully transparent pixels, the last with colours of their own.
RgbaImage mixedAlpha(std::uint32_t width, std::uint32_t height) {
  RgbaImage image{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4)};
  for (std::size_t i = 0; i < std::size_t(width) * height; ++i) {
    const std::uint8_t alphas[] = {255, 128, 0, 1};
    image.pixels[4 * i] = std::uint8_t(i * 7);
    image.pixels[4 * i + 1] = std::uint8_t(255 - i * 3);
    image.pixels[4 * i + 2] = std::uint8_t(i * 13);
    image.pixels[4 * i + 3] = alphas[i % 4];
  }
  return image;
}

RgbaImage decodedWebp(const std::vector<std::uint8_t>& bytes) {
  FrameImage image = FrameImage::fromBytes(bytes);
  EXPECT_EQ(image.frameCount(), 1u);
  image.selectActiveFrame(0);
  return image.activeFrame();
}

// RGB rows of a JPEG, through libjpeg-turbo's decoder.
std::vector<std::uint8_t> decodedJpeg(const std::vector<std::uint8_t>& bytes,
                                      std::uint32_t* width,
                                      std::uint32_t* height) {
  jpeg_decompress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  *width = info.output_width;
  *height = info.output_height;
  std::vector<std::uint8_t> rgb(std::size_t(*width) * *height * 3);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = rgb.data() + std::size_t(info.output_scanline) * *width * 3;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return rgb;
}

TEST(FrameFileEncoder, LosslessWebpKeepsEveryByte) {
  FrameEncoding webp;
  webp.format = FrameFormat::WebP;
  for (const auto& size : {std::pair<std::uint32_t, std::uint32_t>{1, 1}, {7, 5}, {64, 33}}) {
    const RgbaImage picture = mixedAlpha(size.first, size.second);
    const std::vector<std::uint8_t> bytes = encodeFrameFile(picture, webp);
    ASSERT_GT(bytes.size(), 12u);
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 12), "WEBP");
    const RgbaImage back = decodedWebp(bytes);
    EXPECT_EQ(back.width, picture.width);
    EXPECT_EQ(back.pixels, picture.pixels) << size.first << "x" << size.second;
  }
  // Indices go out as their colours.
  IndexedImage indexed{2, 1, {0, 1}, {RgbaColour{9, 8, 7, 0}, RgbaColour{1, 2, 3, 255}}};
  EXPECT_EQ(decodedWebp(encodeFrameFile(indexed, webp)).pixels,
            (std::vector<std::uint8_t>{9, 8, 7, 0, 1, 2, 3, 255}));
  EXPECT_TRUE(encodeFrameFile(RgbaImage{}, webp).empty());
}

TEST(FrameFileEncoder, FlattensOntoTheBackgroundRoundedToNearest) {
  struct Case {
    RgbaColour pixel;
    RgbaColour background;
    std::vector<std::uint8_t> rgb;
  };
  const Case cases[] = {{{10, 20, 30, 255}, {255, 255, 255, 255}, {10, 20, 30}},
                        {{10, 20, 30, 0}, {255, 255, 255, 255}, {255, 255, 255}},
                        {{255, 0, 0, 128}, {0, 0, 255, 255}, {128, 0, 127}},
                        {{200, 100, 0, 1}, {0, 0, 0, 255}, {1, 0, 0}}};
  for (const Case& c : cases) {
    const RgbaImage one{1, 1, {c.pixel[0], c.pixel[1], c.pixel[2], c.pixel[3]}};
    EXPECT_EQ(flattenOnto(one, c.background), c.rgb) << int(c.pixel[3]);
  }
}

TEST(FrameFileEncoder, JpegIsThePictureOverTheBackgroundAtTheQualityAsked) {
  // Flat halves of a whole 16-pixel block each (the chroma is subsampled over 16 pixels): a JPEG
  // gives them back within a few levels.
  RgbaImage picture{32, 32, std::vector<std::uint8_t>(32 * 32 * 4)};
  for (std::size_t i = 0; i < 32 * 32; ++i) {
    const bool left = i % 32 < 16;
    const std::uint8_t pixel[] = {200, 40, 40, std::uint8_t(left ? 255 : 0)};
    std::copy(pixel, pixel + 4, picture.pixels.begin() + std::ptrdiff_t(4 * i));
  }
  FrameEncoding jpeg;
  jpeg.format = FrameFormat::Jpeg;
  jpeg.background = {0, 0, 255, 255};
  std::size_t previous = 0;
  for (int quality : {20, 60, 95}) {
    jpeg.quality = quality;
    const std::vector<std::uint8_t> bytes = encodeFrameFile(picture, jpeg);
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xD8);
    EXPECT_GT(bytes.size(), previous) << "a higher quality keeps more";
    previous = bytes.size();
    std::uint32_t width = 0, height = 0;
    const std::vector<std::uint8_t> rgb = decodedJpeg(bytes, &width, &height);
    ASSERT_EQ(width, 32u);
    ASSERT_EQ(height, 32u);
    // Away from the edge between the halves, where JPEG rings.
    const std::uint8_t* red = &rgb[(8 * 32 + 4) * 3];
    const std::uint8_t* blue = &rgb[(8 * 32 + 27) * 3];
    EXPECT_NEAR(red[0], 200, 8) << quality;
    EXPECT_NEAR(red[2], 40, 8) << quality;
    EXPECT_NEAR(blue[0], 0, 8) << quality;
    EXPECT_NEAR(blue[2], 255, 8) << quality;
  }
}

}  // namespace
}  // namespace tindrel
