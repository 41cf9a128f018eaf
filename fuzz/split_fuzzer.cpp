// libFuzzer target over the path every split takes: open from bytes, count the frames, activate
// frames in an order the input chooses (backwards and out of range included), encode the active
// frame to PNG in memory.
//
// Input: the GIF's bytes, optionally followed by kOrderMarker and one byte per activation. Without
// the marker the walk is the window's (last frame to first) with out-of-range indices around it,
// so every plain GIF of the seed corpus already takes the whole path.
//
// Besides crashes, sanitizer reports and hangs, it aborts on lies: an out-of-range index that
// moves the active frame, a frame whose size differs from the image's, indices that do not
// expand to the RGBA frame, a frame reached by random access that differs from the same frame
// reached in order, an encoded frame that is not a PNG.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

#include "imaging/FrameImage.h"
#include "imaging/PngWriter.h"

namespace {

using tindrel::FrameImage;
using tindrel::IndexedImage;
using tindrel::RgbaImage;

constexpr std::string_view kOrderMarker = "TindrelOrder:";

// Canvases larger than this are only opened and counted: composing them is legitimate work for
// the program but would make each run slow; the refusal of too large canvases happens in open.
constexpr std::uint64_t kMaxComposedPixels = std::uint64_t(1) << 22;
// Pixels composed for the in-order reference walk, so that long animations stay quick.
constexpr std::uint64_t kReferencePixelBudget = std::uint64_t(1) << 24;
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
  static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  const std::vector<std::uint8_t> png = tindrel::encodePng(rgba);
  if (png.size() < 8 || std::memcmp(png.data(), kSignature, 8) != 0)
    lie("RGBA frame did not encode", index);
  if (indexed) {
    const std::vector<std::uint8_t> palettePng = tindrel::encodePng(*indexed);
    if (palettePng.size() < 8 || std::memcmp(palettePng.data(), kSignature, 8) != 0)
      lie("indexed frame did not encode", index);
  }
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
    for (std::size_t i = frameCount; i-- > 0 && indices.size() < kMaxActivations;)
      indices.push_back(i);
    indices.push_back(kFar);
    return indices;
  }
  for (std::size_t i = 0; i < orderSize && indices.size() < kMaxActivations; ++i) {
    // 0xFF is far out of range; the rest wrap so that count and count + 1 stay reachable.
    indices.push_back(order[i] == 0xFF ? kFar : order[i] % (frameCount + 2));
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
  checkFrame(image);

  const std::uint64_t pixels = std::uint64_t(image.width()) * image.height();
  if (count == 0 || pixels > kMaxComposedPixels)
    return 0;

  // Frames in file order from a cursor of its own: what random access must reproduce.
  std::vector<std::uint64_t> reference;
  {
    FrameImage walker = image.independentCursor();
    for (std::size_t i = 0; i < count && (i + 1) * pixels <= kReferencePixelBudget; ++i) {
      walker.selectActiveFrame(i);
      if (walker.activeFrameIndex() != i)
        lie("an index in range was not activated", i);
      reference.push_back(fingerprint(walker.activeFrame()));
    }
  }

  for (const std::size_t index : activations(order, orderSize, count, marked)) {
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
