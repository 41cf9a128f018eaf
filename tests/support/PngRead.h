#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tindrel/RgbaImage.h"

namespace tindrel::test {

// Decodes a PNG with libpng (independent of our writer) to straight RGBA.
// Returns an empty image and sets *error when the file cannot be decoded.
RgbaImage readPngFile(const std::string& path, std::string* error = nullptr);
RgbaImage readPngBytes(const std::vector<std::uint8_t>& bytes, std::string* error = nullptr);

// Folder of the shared GIF corpus (see its README).
std::string corpusDir();

// Compares two RGBA pictures; pixels with alpha 0 on both sides are equal whatever their RGB.
// Returns an empty string when equal, otherwise a short description of the first difference.
std::string compareRgba(const RgbaImage& expected, const RgbaImage& actual);

}  // namespace tindrel::test
