/*
 * Reads PNGs through libpng's simplified API in two steps: a begin call takes the header from a
 * file or from memory, then a shared finish step decodes the pixels. A failure in either step
 * gives an empty image and copies libpng's message to the caller's string, if there is one. The
 * comparison walks two such images row by row and stops at the first mismatch.
 */
#include "support/PngRead.h"

#include <png.h>

#include <cstring>
#include <sstream>

namespace tindrel::test {
namespace {

RgbaImage finishRead(png_image& image, std::string* error) {
  RgbaImage out;
  // Must come before PNG_IMAGE_SIZE, which works out the buffer from the format: at four bytes a
  // pixel, a 3 x 2 image needs 24.
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    if (error)
      *error = image.message;
    png_image_free(&image);
    return out;
  }
  out.width = image.width;
  out.height = image.height;
  out.pixels = std::move(pixels);
  return out;
}

}  // namespace

RgbaImage readPngFile(const std::string& path, std::string* error) {
  png_image image;
  // libpng expects a zeroed struct with its version set before a begin call.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    if (error)
      *error = image.message;
    return {};
  }
  return finishRead(image, error);
}

RgbaImage readPngBytes(const std::vector<std::uint8_t>& bytes, std::string* error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    if (error)
      *error = image.message;
    return {};
  }
  return finishRead(image, error);
}

std::string corpusDir() {
  return TINDREL_CORPUS_DIR;
}

std::string compareRgba(const RgbaImage& expected, const RgbaImage& actual) {
  std::ostringstream out;
  // Checked first because the loops below index both images by the expected size.
  if (expected.width != actual.width || expected.height != actual.height) {
    out << "size " << actual.width << "x" << actual.height << ", expected " << expected.width << "x"
        << expected.height;
    return out.str();
  }
  for (std::uint32_t y = 0; y < expected.height; ++y) {
    for (std::uint32_t x = 0; x < expected.width; ++x) {
      const std::uint8_t* e = expected.row(y) + x * 4;
      const std::uint8_t* a = actual.row(y) + x * 4;
      if (e[3] == 0 && a[3] == 0)
        continue;
      if (std::memcmp(e, a, 4) != 0) {
        out << "pixel (" << x << "," << y << ") is " << int(a[0]) << "," << int(a[1]) << ","
            << int(a[2]) << "," << int(a[3]) << ", expected " << int(e[0]) << "," << int(e[1])
            << "," << int(e[2]) << "," << int(e[3]);
        return out.str();
      }
    }
  }
  return {};
}

}  // namespace tindrel::test
