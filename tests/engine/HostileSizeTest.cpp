// Decompression bombs: sizes in a few bytes of header that would take gigabytes to hold. Each is
// refused as "image too large" or clipped to a canvas that fits, and opening it, walking its
// frames and encoding one stays within a little memory.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/io/Limits.h"
#include "engine/png/PngWriter.h"
#include "support/ChildProcess.h"
#include "support/GifBuilder.h"
#include "support/PngRead.h"
#include "tindrel/FrameImage.h"

namespace tindrel {
namespace {

// More than any bomb needs to be refused or clipped, far less than a canvas it declares.
constexpr long kMemoryAllowanceKiB = 64 * 1024;

std::vector<std::uint8_t> readCorpus(const std::string& name) {
  std::vector<std::uint8_t> bytes;
  if (std::FILE* file = std::fopen((test::corpusDir() + "/" + name).c_str(), "rb")) {
    for (int c; (c = std::fgetc(file)) != EOF;)
      bytes.push_back(std::uint8_t(c));
    std::fclose(file);
  }
  return bytes;
}

// A frame of `frameWidth` x `frameHeight` declared size at (left, top) whose data holds one pixel:
// a decoder that believes the header allocates before it finds out.
std::vector<std::uint8_t> oneSmallFrame(std::uint16_t screenWidth,
                                        std::uint16_t screenHeight,
                                        std::uint16_t frameWidth,
                                        std::uint16_t frameHeight,
                                        std::uint16_t left = 0,
                                        std::uint16_t top = 0) {
  test::BuiltFrame frame;
  frame.left = left;
  frame.top = top;
  frame.width = frameWidth;
  frame.height = frameHeight;
  frame.minCodeSize = 2;
  frame.rawData = test::lzwEncode({1}, 2);
  return test::GifBuilder(screenWidth, screenHeight)
      .globalPalette({{0, 0, 0}, {255, 0, 0}})
      .frame(frame)
      .build();
}

enum class Expect { Refused, RefusedOrClipped };

struct BombCase {
  const char* name;
  std::vector<std::uint8_t> (*bytes)();
  Expect expect;
};

void PrintTo(const BombCase& c, std::ostream* out) {
  *out << c.name;
}

class HostileSize : public testing::TestWithParam<BombCase> {};

TEST_P(HostileSize, IsRefusedAsTooLargeOrClippedWithLittleMemory) {
  const BombCase& c = GetParam();
  const std::vector<std::uint8_t> bytes = c.bytes();
  ASSERT_FALSE(bytes.empty());

  // In a child, so the peak memory is this case's alone.
  const int status = test::runInChild([&] {
    rusage before{};
    ::getrusage(RUSAGE_SELF, &before);
    FrameImage image = FrameImage::fromBytes(bytes);
    const std::uint64_t pixels = std::uint64_t(image.width()) * image.height();
    bool ok = true;
    if (image.frameCount() == 0) {
      ok = image.loadResult().kind() == ErrorKind::TooLarge &&
           image.loadResult().reason().find("image too large") != std::string::npos;
      if (!ok)
        std::fprintf(stderr, "refused, but not as too large: \"%s\"\n",
                     image.loadResult().reason().c_str());
    } else if (c.expect == Expect::Refused || pixels > kMaxCanvasPixels) {
      std::fprintf(stderr, "opened as %u x %u with %zu frames\n", image.width(), image.height(),
                   image.frameCount());
      ok = false;
    } else {
      for (std::size_t i = image.frameCount(); i-- > 0;) {
        image.selectActiveFrame(i);
        ok = ok && image.activeFrame().pixels.size() == pixels * 4;
      }
      const RgbaImage png = test::readPngBytes(encodePng(image.activeFrame()));
      ok = ok && png.width == image.width() && png.height == image.height();
      if (!ok)
        std::fprintf(stderr, "clipped to %u x %u, but frames or PNG do not match that\n",
                     image.width(), image.height());
    }
    rusage after{};
    ::getrusage(RUSAGE_SELF, &after);
    const long grown = after.ru_maxrss - before.ru_maxrss;
    if (grown > kMemoryAllowanceKiB) {
      std::fprintf(stderr, "peak memory grew by %ld KiB\n", grown);
      ok = false;
    }
    return ok;
  });
  EXPECT_EQ(status, 0) << "see the child's message above";
}

INSTANTIATE_TEST_SUITE_P(
    Bombs,
    HostileSize,
    testing::Values(
        // A 65535 x 65535 frame on a 32 x 32 screen, a few bytes of data.
        BombCase{"CorpusBomb", [] { return readCorpus("edge/pillow-decompression_bomb.gif"); },
                 Expect::RefusedOrClipped},
        BombCase{"CorpusBombExtents",
                 [] { return readCorpus("edge/pillow-decompression_bomb_extents.gif"); },
                 Expect::RefusedOrClipped},
        BombCase{"HugeScreen", [] { return oneSmallFrame(65535, 65535, 1, 1); }, Expect::Refused},
        BombCase{"HugeFrameOnOnePixelScreen", [] { return oneSmallFrame(1, 1, 65535, 65535); },
                 Expect::RefusedOrClipped},
        BombCase{"OnePixelFrameFarOutsideTheScreen",
                 [] { return oneSmallFrame(1, 1, 1, 1, 65534, 65534); }, Expect::RefusedOrClipped},
        // Just past the limit: 10001 x 10000 pixels.
        BombCase{"JustOverTheLimit", [] { return oneSmallFrame(10001, 10000, 1, 1); },
                 Expect::Refused}),
    [](const testing::TestParamInfo<BombCase>& tested) { return std::string(tested.param.name); });

}  // namespace
}  // namespace tindrel
