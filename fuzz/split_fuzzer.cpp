// libFuzzer target over the path every split takes: open from bytes, count the frames, activate
// frames in an order the input chooses (backwards and out of range included), encode the active
// frame to PNG in memory.
//
// Input: the GIF's bytes, optionally followed by kOrderMarker and two bytes per activation. Without
// the marker the walk is the window's (last frame to first) with out-of-range indices around it,
// so every plain GIF of the seed corpus already takes the whole path.
//
// Besides crashes, sanitizer reports and hangs, it aborts on lies: an out-of-range index that
// moves the active frame, a frame whose size differs from the image's, indices that do not
// expand to the RGBA frame, a frame reached by random access that differs from the same frame
// reached in order, an encoded frame that is not a PNG.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

#include "engine/png/PngWriter.h"
#include "tindrel/Engine.h"

namespace {

using tindrel::FrameImage;
using tindrel::IndexedImage;
using tindrel::RgbaImage;

constexpr std::string_view kOrderMarker = "TindrelOrder:";

// Pixels composed per input, half for the walk in order and half for the chosen activations, so
// that each run stays quick: a larger canvas is only opened and counted (composing it is
// legitimate work; refusing too large canvases happens in open).
constexpr std::uint64_t kPixelBudget = std::uint64_t(1) << 20;
constexpr std::size_t kMaxActivations = 64;

[[noreturn]] void lie(const char* what, std::size_t index) {
  std::fprintf(stderr, "engine lied: %s (frame %zu)\n", what, index);
  std::abort();
}

std::uint64_t fingerprint(const RgbaImage& frame) {
  std::uint64_t hash = 1469598103934665603ull;  // FNV-1a
  for (const std::uint8_t byte : frame.pixels)
    hash = (hash ^ byte) * 1099511628211ull;
  return hash;
}

void checkFrame(const FrameImage& image) {
  const std::size_t index = image.activeFrameIndex();
  const RgbaImage& rgba = image.activeFrame();
  if (rgba.width != image.width() || rgba.height != image.height() ||
      rgba.pixels.size() != std::size_t(rgba.width) * rgba.height * 4)
    lie("active frame's size is not the image's", index);

  const IndexedImage* indexed = image.activeFrameIndexed();
  if (indexed) {
    if (indexed->width != rgba.width || indexed->height != rgba.height ||
        indexed->indices.size() != std::size_t(rgba.width) * rgba.height ||
        indexed->palette.empty() || indexed->palette.size() > 256)
      lie("indexed frame's shape", index);
    for (std::size_t i = 0; i < indexed->indices.size(); ++i) {
      const std::uint8_t entry = indexed->indices[i];
      if (entry >= indexed->palette.size())
        lie("index beyond the palette", index);
      const std::uint8_t* pixel = &rgba.pixels[i * 4];
      const auto& colour = indexed->palette[entry];
      // Fully transparent pixels match whatever colour they carry.
      const bool bothClear = pixel[3] == 0 && colour[3] == 0;
      if (!bothClear && std::memcmp(pixel, colour.data(), 4) != 0)
        lie("indices do not expand to the RGBA frame", index);
    }
  }

  if (rgba.empty())
    return;
  // The form a split encodes.
  static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  const std::vector<std::uint8_t> png =
      indexed ? tindrel::encodePng(*indexed) : tindrel::encodePng(rgba);
  if (png.size() < 8 || std::memcmp(png.data(), kSignature, 8) != 0)
    lie("the frame did not encode", index);
}

// Where the activation bytes start, or size when there are none.
std::size_t orderStart(const std::uint8_t* data, std::size_t size) {
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  const std::size_t at = all.rfind(kOrderMarker);
  return at == std::string_view::npos ? size : at;
}

std::vector<std::size_t> activations(const std::uint8_t* order,
                                     std::size_t orderSize,
                                     std::size_t frameCount,
                                     bool marked) {
  constexpr std::size_t kFar = std::numeric_limits<std::size_t>::max();
  std::vector<std::size_t> indices;
  if (!marked) {
    indices.push_back(frameCount);
    indices.push_back(kFar);
    for (std::size_t i = frameCount; i-- > 0 && indices.size() < kMaxActivations;)
      indices.push_back(i);
    return indices;
  }
  // Two bytes per index: 0xFFFF is far out of range, the rest wrap so that count and count + 1
  // stay reachable.
  for (std::size_t i = 0; i + 1 < orderSize && indices.size() < kMaxActivations; i += 2) {
    const unsigned value = order[i] | unsigned(order[i + 1]) << 8;
    indices.push_back(value == 0xFFFF ? kFar : value % (frameCount + 2));
  }
  return indices;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::size_t gifSize = orderStart(data, size);
  const bool marked = gifSize < size;
  const std::uint8_t* order = data + gifSize + (marked ? kOrderMarker.size() : 0);
  const std::size_t orderSize = size - (order - data);

  FrameImage image = FrameImage::fromBytes(std::vector<std::uint8_t>(data, data + gifSize));
  const std::size_t count = image.frameCount();
  if (count == 0 && (image.width() != 0 || image.height() != 0))
    lie("an image without frames has a size", 0);
  if (image.activeFrameIndex() != 0)
    lie("a new image does not start at frame 0", image.activeFrameIndex());
  const std::uint64_t pixels = std::uint64_t(image.width()) * image.height();
  if (count == 0 || pixels > kPixelBudget / 2)
    return 0;
  const std::size_t framesAffordable = std::size_t(kPixelBudget / 2 / pixels);
  checkFrame(image);

  // Frames in file order from a cursor of its own: what random access must reproduce.
  std::vector<std::uint64_t> reference;
  {
    FrameImage walker(image.file());
    for (std::size_t i = 0; i < count && i < framesAffordable; ++i) {
      walker.selectActiveFrame(i);
      if (walker.activeFrameIndex() != i)
        lie("an index in range was not activated", i);
      reference.push_back(fingerprint(walker.activeFrame()));
    }
  }

  std::vector<std::size_t> chosen = activations(order, orderSize, count, marked);
  chosen.resize(std::min(chosen.size(), framesAffordable));
  for (const std::size_t index : chosen) {
    const std::size_t before = image.activeFrameIndex();
    image.selectActiveFrame(index);
    const std::size_t now = image.activeFrameIndex();
    if (index < count ? now != index : now != before)
      lie("activation moved to the wrong frame", index);
    checkFrame(image);
    if (now < reference.size() && fingerprint(image.activeFrame()) != reference[now])
      lie("random access composed another picture than the walk in order", now);
  }
  return 0;
}
