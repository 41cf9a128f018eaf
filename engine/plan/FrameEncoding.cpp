/*
 * Converts the encoding options between text and values: frame format, compression, quality and
 * background colour. The parse functions accept exact spellings only, write *out only on success
 * and otherwise return a failure that quotes the rejected text. The functions at the end go the
 * other way, giving a format's name and extension and a colour's text.
 */
#include "tindrel/FrameEncoding.h"

#include <cstdio>

namespace tindrel {
namespace {

Result refused(const std::string& why) {
  return Result::failure(ErrorKind::NotAnImage, why);
}

// Gives -1 for anything that is not a hex digit, which parseBackground tests before it combines
// two digits.
int hexDigit(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

}  // namespace

Result parseFrameFormat(const std::string& text, FrameFormat* out) {
  if (text == "png")
    *out = FrameFormat::Png;
  else if (text == "webp")
    *out = FrameFormat::WebP;
  else if (text == "jpeg" || text == "jpg")
    *out = FrameFormat::Jpeg;
  else
    return refused("png, webp or jpeg, not \"" + text + "\"");
  return Result::success();
}

Result parseCompression(const std::string& text, Compression* out) {
  if (text == "fast")
    *out = Compression::Fast;
  else if (text == "default")
    *out = Compression::Default;
  else if (text == "smallest")
    *out = Compression::Smallest;
  else
    return refused("fast, default or smallest, not \"" + text + "\"");
  return Result::success();
}

Result parseQuality(const std::string& text, int* out) {
  int value = 0;
  // Three characters are enough for 100 and keep the sum below at 999 or less, so it cannot
  // overflow. Leading zeros pass: "007" is 7.
  if (text.empty() || text.size() > 3)
    return refused("a quality from 1 to 100, not \"" + text + "\"");
  for (char c : text) {
    if (c < '0' || c > '9')
      return refused("a quality from 1 to 100, not \"" + text + "\"");
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > 100)
    return refused("a quality from 1 to 100, not \"" + text + "\"");
  *out = value;
  return Result::success();
}

Result parseBackground(const std::string& text, RgbaColour* out) {
  if (text == "white") {
    *out = {255, 255, 255, 255};
    return Result::success();
  }
  if (text == "black") {
    *out = {0, 0, 0, 255};
    return Result::success();
  }
  if (text.size() != 7 || text[0] != '#')
    return refused("a colour as #rrggbb, white or black, not \"" + text + "\"");
  RgbaColour colour = {0, 0, 0, 255};
  // Pair k sits at characters 1 + 2k and 2 + 2k, after the #. "#ff8000" gives 255, 128 and 0;
  // alpha stays 255, so a parsed background is opaque.
  for (int k = 0; k < 3; ++k) {
    const int high = hexDigit(text[std::size_t(1 + 2 * k)]);
    const int low = hexDigit(text[std::size_t(2 + 2 * k)]);
    if (high < 0 || low < 0)
      return refused("a colour as #rrggbb, white or black, not \"" + text + "\"");
    colour[std::size_t(k)] = std::uint8_t(high * 16 + low);
  }
  *out = colour;
  return Result::success();
}

// Png leaves the switch for the final return, which also covers a value outside the enum. The name
// given is one that parseFrameFormat reads back; "jpg" comes back as "jpeg".
const char* formatName(FrameFormat format) {
  switch (format) {
    case FrameFormat::WebP:
      return "webp";
    case FrameFormat::Jpeg:
      return "jpeg";
    case FrameFormat::Png:
      break;
  }
  return "png";
}

const char* extensionOf(FrameFormat format) {
  switch (format) {
    case FrameFormat::WebP:
      return ".webp";
    case FrameFormat::Jpeg:
      return ".jpg";
    case FrameFormat::Png:
      break;
  }
  return ".png";
}

// Alpha is left out. The buffer holds # and six digits plus the terminator, and parseBackground
// reads the result.
std::string colourText(const RgbaColour& colour) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", colour[0], colour[1], colour[2]);
  return text;
}

}  // namespace tindrel
