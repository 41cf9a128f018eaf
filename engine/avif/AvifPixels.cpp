#include "engine/avif/AvifPixels.h"

#include <cstdint>
#include <memory>

namespace tindrel {
namespace {

struct ImageFree {
  void operator()(avifImage* image) const { avifImageDestroy(image); }
};

const std::uint16_t* row16(const std::uint8_t* plane, std::uint32_t rowBytes, std::uint32_t y) {
  return reinterpret_cast<const std::uint16_t*>(plane + std::size_t(rowBytes) * y);
}

// A copy of plane `from` with every sample shifted down to 8 bits.
void downshift(const std::uint8_t* from,
               std::uint32_t fromRowBytes,
               std::uint8_t* to,
               std::uint32_t toRowBytes,
               std::uint32_t width,
               std::uint32_t height,
               unsigned shift) {
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint16_t* src = row16(from, fromRowBytes, y);
    std::uint8_t* dst = to + std::size_t(toRowBytes) * y;
    for (std::uint32_t x = 0; x < width; ++x)
      dst[x] = std::uint8_t(src[x] >> shift);
  }
}

}  // namespace

bool browserRgba(avifImage& image, RgbaImage& out) {
  // The browser converts with limited-range arithmetic even where the file says full range.
  image.yuvRange = AVIF_RANGE_LIMITED;
  out.width = image.width;
  out.height = image.height;
  out.pixels.resize(std::size_t(image.width) * image.height * 4);
  const unsigned shift = image.depth > 8 ? image.depth - 8 : 0;

  // Grey frames deeper than 8 bits: the browser shifts the samples to 8 bits first, then
  // converts as an 8-bit frame (libavif would convert at full depth and round).
  std::unique_ptr<avifImage, ImageFree> reduced;
  avifImage* source = &image;
  if (shift && image.yuvFormat == AVIF_PIXEL_FORMAT_YUV400) {
    reduced.reset(avifImageCreate(image.width, image.height, 8, AVIF_PIXEL_FORMAT_YUV400));
    if (!reduced)
      return false;
    reduced->yuvRange = AVIF_RANGE_LIMITED;
    reduced->matrixCoefficients = image.matrixCoefficients;
    reduced->alphaPremultiplied = image.alphaPremultiplied;
    const bool alpha = image.alphaPlane != nullptr;
    if (avifImageAllocatePlanes(reduced.get(), alpha ? AVIF_PLANES_ALL : AVIF_PLANES_YUV) !=
        AVIF_RESULT_OK)
      return false;
    downshift(image.yuvPlanes[AVIF_CHAN_Y], image.yuvRowBytes[AVIF_CHAN_Y],
              reduced->yuvPlanes[AVIF_CHAN_Y], reduced->yuvRowBytes[AVIF_CHAN_Y], image.width,
              image.height, shift);
    if (alpha)
      downshift(image.alphaPlane, image.alphaRowBytes, reduced->alphaPlane, reduced->alphaRowBytes,
                image.width, image.height, shift);
    source = reduced.get();
  }

  avifRGBImage rgb;
  avifRGBImageSetDefaults(&rgb, source);
  rgb.depth = 8;
  rgb.format = AVIF_RGB_FORMAT_RGBA;
  rgb.alphaPremultiplied = AVIF_FALSE;  // straight RGBA out, premultiplied files undone
  rgb.pixels = out.pixels.data();
  rgb.rowBytes = image.width * 4;
  if (avifImageYUVToRGB(source, &rgb) != AVIF_RESULT_OK)
    return false;

  // Deeper alpha, too, is shifted to 8 bits, not rounded.
  if (shift && !reduced && image.alphaPlane) {
    for (std::uint32_t y = 0; y < image.height; ++y) {
      const std::uint16_t* alpha = row16(image.alphaPlane, image.alphaRowBytes, y);
      std::uint8_t* dst = out.row(y);
      for (std::uint32_t x = 0; x < image.width; ++x)
        dst[x * 4 + 3] = std::uint8_t(alpha[x] >> shift);
    }
  }
  return true;
}

}  // namespace tindrel
