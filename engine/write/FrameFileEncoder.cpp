/*
 * Turns a picture into the bytes of a PNG, WebP or JPEG file in memory. encodeFrameFile() picks
 * the encoder by format; an indexed picture keeps its palette only for PNG and is expanded to RGBA
 * for the others. JPEG has no alpha, so flattenOnto() blends the pixels over the background first.
 * The WebP and JPEG paths report failure as an empty vector, never as partial bytes.
 */
#include "engine/write/FrameFileEncoder.h"

#include <webp/encode.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <jpeglib.h>

#include "engine/compose/PaletteExpand.h"
#include "engine/png/PngWriter.h"

namespace tindrel {
namespace {

// libwebp's lossless encoder at a low effort: frames are many and alike, and the effort buys a
// few percent of bytes at several times the time (bench/README.md).
constexpr int kWebpLosslessLevel = 1;

RgbaImage expanded(const IndexedImage& image) {
  // Zero-filled, so an index beyond the palette becomes a pixel of four zero bytes.
  std::uint32_t lut[256] = {};
  for (std::size_t k = 0; k < image.palette.size() && k < 256; ++k)
    lut[k] = packRgba(image.palette[k]);
  RgbaImage rgba{image.width, image.height, std::vector<std::uint8_t>(image.indices.size() * 4)};
  expandPalette(image.indices.data(), image.indices.size(), lut, rgba.pixels.data());
  return rgba;
}

// libwebp calls this repeatedly with successive pieces, so each is appended; returning 0 would
// abort the encoding.
int writeToVector(const std::uint8_t* data, size_t size, const WebPPicture* picture) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(picture->custom_ptr);
  out->insert(out->end(), data, data + size);
  return 1;
}

std::vector<std::uint8_t> encodeWebpLossless(const RgbaImage& image) {
  std::vector<std::uint8_t> out;
  if (image.empty() || image.width > WEBP_MAX_DIMENSION || image.height > WEBP_MAX_DIMENSION)
    return out;
  WebPConfig config;
  WebPPicture picture;
  if (!WebPConfigInit(&config) || !WebPConfigLosslessPreset(&config, kWebpLosslessLevel) ||
      !WebPPictureInit(&picture))
    return out;
  config.exact = 1;
  // Without this the import would convert to subsampled YUV and lose colour before the lossless
  // encoder ran.
  picture.use_argb = 1;
  picture.width = int(image.width);
  picture.height = int(image.height);
  picture.writer = writeToVector;
  picture.custom_ptr = &out;
  const bool encoded = WebPPictureImportRGBA(&picture, image.pixels.data(), int(image.stride())) &&
                       WebPEncode(&config, &picture);
  WebPPictureFree(&picture);
  // The writer may have delivered some bytes before the failure.
  if (!encoded)
    out.clear();
  return out;
}

struct JpegError {
  // Must stay the first member: jumpOut() casts the manager's address back to the whole JpegError.
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

void jumpOut(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// libjpeg reports errors by calling error_exit, which must not return: it jumps back here.
// Only plain C objects live between the setjmp and the jump, so skipping frames is sound.
bool compressJpeg(const std::uint8_t* rgb,
                  std::uint32_t width,
                  std::uint32_t height,
                  int quality,
                  unsigned char** buffer,
                  unsigned long* size) {
  jpeg_compress_struct info;
  JpegError error;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = jumpOut;
  // Set before jpeg_create_compress, which can itself report an error and needs somewhere to jump
  // to.
  if (setjmp(error.jump)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, buffer, size);
  info.image_width = width;
  info.image_height = height;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // The defaults depend on in_color_space, so that is set first; they also reset the tables, so
  // the quality comes after.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    // jpeg_write_scanlines advances next_scanline, which ends the loop. At width 10, row 2 starts
    // at byte 2 * 10 * 3 = 60; size_t keeps the product from overflowing 32 bits on large
    // pictures.
    JSAMPROW row = const_cast<JSAMPROW>(rgb + std::size_t(info.next_scanline) * width * 3);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

std::vector<std::uint8_t> encodeJpeg(const RgbaImage& image, const FrameEncoding& encoding) {
  std::vector<std::uint8_t> out;
  if (image.empty() || image.width > JPEG_MAX_DIMENSION || image.height > JPEG_MAX_DIMENSION)
    return out;
  const std::vector<std::uint8_t> rgb = flattenOnto(image, encoding.background);
  // Given a null buffer, jpeg_mem_dest allocates its own with malloc, hence std::free and not
  // delete.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  const bool compressed =
      compressJpeg(rgb.data(), image.width, image.height, encoding.quality, &buffer, &size);
  if (compressed && buffer)
    out.assign(buffer, buffer + size);
  std::free(buffer);
  return out;
}

}  // namespace

// Adding 127 before dividing by 255 rounds to nearest: 150 at alpha 200 over 0 is 30000, and 30127
// / 255 gives 118, where plain division gives 117. Alpha 255 returns the pixel's colour exactly
// and alpha 0 the background's.
std::vector<std::uint8_t> flattenOnto(const RgbaImage& image, const RgbaColour& background) {
  const std::size_t count = std::size_t(image.width) * image.height;
  std::vector<std::uint8_t> rgb(count * 3);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* pixel = image.pixels.data() + 4 * i;
    const unsigned alpha = pixel[3];
    for (std::size_t c = 0; c < 3; ++c)
      rgb[3 * i + c] = std::uint8_t((pixel[c] * alpha + background[c] * (255 - alpha) + 127) / 255);
  }
  return rgb;
}

std::vector<std::uint8_t> encodeFrameFile(const RgbaImage& image, const FrameEncoding& encoding) {
  switch (encoding.format) {
    case FrameFormat::WebP:
      return encodeWebpLossless(image);
    case FrameFormat::Jpeg:
      return encodeJpeg(image, encoding);
    case FrameFormat::Png:
      // PNG leaves the switch for the return below, which also serves a format value outside the
      // list.
      break;
  }
  return encodePng(image);
}

std::vector<std::uint8_t> encodeFrameFile(const IndexedImage& image,
                                          const FrameEncoding& encoding) {
  if (encoding.format == FrameFormat::Png)
    return encodePng(image);
  return encodeFrameFile(expanded(image), encoding);
}

}  // namespace tindrel
