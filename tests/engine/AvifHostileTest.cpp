// Hostile AVIF: canvases and frame counts a few header bytes claim, AV1 data that does not
// decode (cuts at every byte are AnimDamageTest's CutFile cases). Each is refused with a reason
// or keeps the frames before the damage, within little memory.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/anim/AnimCursor.h"
#include "engine/input/OpenAnimation.h"
#include "support/ChildProcess.h"
#include "support/ComposeAll.h"
#include "support/PngRead.h"

namespace tindrel {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes corpusAvif(const char* name) {
  std::ifstream in(std::filesystem::path(test::corpusDir()) / "anim/avif" / name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::uint32_t be32(const Bytes& b, std::size_t at) {
  return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 |
         std::uint32_t(b[at + 2]) << 8 | b[at + 3];
}

void put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    b[at + std::size_t(i)] = std::uint8_t(v >> (24 - 8 * i));
}

// Where every box of `type` starts, in file order, looking inside the containers avifenc writes.
std::vector<std::size_t> boxesOf(const Bytes& b, const char* type) {
  std::vector<std::size_t> found;
  const auto walk = [&](auto&& self, std::size_t from, std::size_t to) -> void {
    while (from + 8 <= to) {
      const std::size_t size = be32(b, from);
      const std::string name(reinterpret_cast<const char*>(&b[from + 4]), 4);
      if (size < 8 || from + size > to)
        return;
      if (name == type)
        found.push_back(from);
      if (name == "moov" || name == "trak" || name == "mdia" || name == "minf" || name == "stbl" ||
          name == "iprp" || name == "ipco")
        self(self, from + 8, from + size);
      else if (name == "meta")
        self(self, from + 12, from + size);
      from += size;
    }
  };
  walk(walk, 0, b.size());
  return found;
}

// Width and height claimed in every place libavif reads them: the items' ispe and the tracks'
// tkhd (version 1, 16.16 fixed point).
Bytes claimSize(Bytes b, std::uint32_t width, std::uint32_t height) {
  for (std::size_t at : boxesOf(b, "ispe")) {
    put32(b, at + 12, width);
    put32(b, at + 16, height);
  }
  for (std::size_t at : boxesOf(b, "tkhd")) {
    EXPECT_EQ(b[at + 8], 1) << "tkhd version";
    put32(b, at + 96, width << 16);
    put32(b, at + 100, height << 16);
  }
  return b;
}

// Every track claims `count` samples of one byte, all in its first chunk.
Bytes claimFrames(Bytes b, std::uint32_t count = 0x7fffffff) {
  for (std::size_t at : boxesOf(b, "stsz")) {
    put32(b, at + 12, 1);
    put32(b, at + 16, count);
  }
  for (std::size_t at : boxesOf(b, "stsc"))
    put32(b, at + 20, count);
  return b;
}

// Where frame `index`'s colour sample starts: the first track's one chunk, its samples in order.
std::size_t colourSample(const Bytes& b, std::size_t index) {
  const std::size_t stco = boxesOf(b, "stco").at(0), stsz = boxesOf(b, "stsz").at(0);
  EXPECT_EQ(be32(b, stsz + 12), 0u) << "sizes listed one by one";
  std::size_t at = be32(b, stco + 16);
  for (std::size_t i = 0; i < index; ++i)
    at += be32(b, stsz + 20 + 4 * i);
  return at;
}

TEST(AvifHostile, DamagedAv1DataEndsTheAnimationWithAReason) {
  const Bytes bytes = corpusAvif("f13-420-8b-f.avif");
  std::shared_ptr<const AnimFile> whole, damaged;
  ASSERT_TRUE(openAnimation(bytes, whole));
  ASSERT_EQ(whole->frameCount(), 8u);
  const std::vector<RgbaImage> want = test::composeAll(whole);

  // Frame 3's colour data: a temporal delimiter (2 bytes), then its frame OBU, whose size is
  // made 16383 bytes, more than the sample holds.
  Bytes broken = bytes;
  const auto oversize = [&](std::size_t frame) {
    const std::size_t at = colourSample(broken, frame);
    ASSERT_EQ(broken[at], 0x12) << "temporal delimiter";
    ASSERT_EQ(broken[at + 2] & 0x02, 0x02) << "an OBU with a size field";
    broken[at + 3] = 0xff;
    broken[at + 4] = 0x7f;
  };
  oversize(3);
  const Result opened = openAnimation(broken, damaged);
  ASSERT_TRUE(opened) << opened.reason();
  ASSERT_EQ(damaged->frameCount(), 3u);
  EXPECT_NE(damaged->endsEarly().find("frame 3 does not decode"), std::string::npos)
      << damaged->endsEarly();
  const std::vector<RgbaImage> got = test::composeAll(damaged);
  for (std::size_t i = 0; i < got.size(); ++i)
    EXPECT_EQ(got[i].pixels, want[i].pixels) << "frame " << i;

  // Damage in the first frame leaves nothing to show: refused, saying why.
  broken = bytes;
  oversize(0);
  const Result refused = openAnimation(broken, damaged);
  EXPECT_EQ(refused.kind(), ErrorKind::NotAnImage);
  EXPECT_NE(refused.reason().find("frame 0 does not decode"), std::string::npos)
      << refused.reason();
}

// Two cursors on one file walking at once, one forward and one back, as a preview beside a
// filmstrip: every frame is the one a single walk gives.
TEST(AvifCursors, InterleavedWalksGiveTheSameFrames) {
  std::shared_ptr<const AnimFile> file;
  ASSERT_TRUE(openAnimation(corpusAvif("f13-420-8b-f.avif"), file));
  const std::vector<RgbaImage> want = test::composeAll(file);
  AnimCursor forward(file, 0), backward(file, 0), jumping(file, 0);
  const std::size_t n = file->frameCount();
  for (std::size_t i = 0; i < n; ++i) {
    EXPECT_EQ(forward.compose(i).pixels, want[i].pixels) << "forward " << i;
    EXPECT_EQ(backward.compose(n - 1 - i).pixels, want[n - 1 - i].pixels) << "backward " << i;
    const std::size_t far = (i * 5 + 3) % n;
    EXPECT_EQ(jumping.compose(far).pixels, want[far].pixels) << "jumping " << far;
  }
}

struct Bomb {
  const char* name;
  Bytes bytes;
  const char* reason;
};

// Refused before any frame is decoded, as too large, in a child whose peak memory is its own.
TEST(AvifHostile, SizeAndFrameCountBombsAreRefusedWithLittleMemory) {
  const Bytes still = corpusAvif("f08-420-12b-l.avif"), sequence = corpusAvif("f13-420-8b-f.avif");
  const std::vector<Bomb> bombs = {
      {"just over 100 megapixels", claimSize(sequence, 10001, 10000), "image too large"},
      {"still, just over", claimSize(still, 10001, 10000), "image too large"},
      {"60000 x 60000", claimSize(sequence, 60000, 60000), "image too large"},
      {"2^31 - 1 frames", claimFrames(sequence), "too many frames"},
      {"100 frames of 10000 x 10000", claimFrames(claimSize(sequence, 10000, 10000), 100),
       "too many frames for the file's size: 100 frames of 10000 \u00d7 10000 pixels"},
  };
  for (const Bomb& bomb : bombs) {
    SCOPED_TRACE(bomb.name);
    const int status = test::runInChild([&] {
      rusage before{};
      ::getrusage(RUSAGE_SELF, &before);
      std::shared_ptr<const AnimFile> file;
      const Result opened = openAnimation(bomb.bytes, file);
      rusage after{};
      ::getrusage(RUSAGE_SELF, &after);
      const long grown = after.ru_maxrss - before.ru_maxrss;
      const bool ok = opened.kind() == ErrorKind::TooLarge &&
                      opened.reason().find(bomb.reason) != std::string::npos && grown < 16 * 1024;
      if (!ok)
        std::fprintf(stderr, "\"%s\", peak memory grew by %ld KiB\n", opened.reason().c_str(),
                     grown);
      return ok;
    });
    EXPECT_EQ(status, 0) << "see the child's message above";
  }
}

}  // namespace
}  // namespace tindrel
