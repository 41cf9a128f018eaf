#pragma once

#include <cstdint>
#include <vector>

#include "tindrel/FrameEncoding.h"
#include "tindrel/IndexedImage.h"
#include "tindrel/RgbaImage.h"

namespace tindrel {

// A frame's file bytes in the encoding's format: PNG (encodePng); WebP lossless through libwebp
// with `exact` set, so even the colour of a fully transparent pixel survives; JPEG through
// libjpeg-turbo at the encoding's quality, each pixel put over the background first. Empty when
// the picture is empty or cannot be encoded. Safe to call from several threads at once.
std::vector<std::uint8_t> encodeFrameFile(const RgbaImage& image, const FrameEncoding& encoding);
std::vector<std::uint8_t> encodeFrameFile(const IndexedImage& image, const FrameEncoding& encoding);

// Straight RGBA over an opaque colour, rounded to nearest: the RGB rows a JPEG is made of.
std::vector<std::uint8_t> flattenOnto(const RgbaImage& image, const RgbaColour& background);

}  // namespace tindrel
