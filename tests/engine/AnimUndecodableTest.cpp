// APNG and WebP frames whose chunks are whole but whose data does not decode (a zlib stream cut
// short under a good CRC, an ALPH chunk of an unknown method, a VP8 or VP8L bitstream cut inside
// its chunk): the frames before are kept, that frame and the rest are not, and the file ends early
// there with the reason. No frame is ever shown blank or stale in its place.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimCursor.h"
#include "engine/anim/AnimFile.h"
#include "engine/input/OpenAnimation.h"
#include "support/AnimDamage.h"

namespace tindrel {
namespace {

using test::AnimBytes;

struct Undecodable {
  const char* what;
  const char* source;
  AnimBytes bytes;
  std::size_t frames;  // kept: the frames before the one that does not decode
};

TEST(AnimUndecodable, FramesBeforeTheDamageAreKeptAndTheFileEndsThere) {
  const AnimBytes png = test::animCorpusBytes("generated/p05.png");
  const AnimBytes webp = test::animCorpusBytes("generated/v01.webp");
  const AnimBytes lossless = test::animCorpusBytes("generated/v00.webp");
  // Frames are checked on several threads: the first damaged one counts, not the first found.
  const AnimBytes cutAt6 = test::withPngChunkDataHalved(png, test::pngChunkAt(png, "fdAT", 5));
  const Undecodable cases[] = {
      {"zlib cut short in frames 3 and 6", "generated/p05.png",
       test::withPngChunkDataHalved(cutAt6, test::pngChunkAt(cutAt6, "fdAT", 2)), 3},
      {"zlib cut short in frame 3's fdAT", "generated/p05.png",
       test::withPngChunkDataHalved(png, test::pngChunkAt(png, "fdAT", 2)), 3},
      {"zlib cut short in frame 6's fdAT", "generated/p05.png",
       test::withPngChunkDataHalved(png, test::pngChunkAt(png, "fdAT", 5)), 6},
      {"ALPH of an unknown method in frame 1", "generated/v01.webp",
       test::withWebpAlphaMethodBroken(webp, 0), 1},
      {"VP8 cut inside its chunk in frame 2", "generated/v01.webp",
       test::withWebpChunkHalved(webp, "VP8 ", 1), 2},
      {"VP8L cut inside its chunk in frame 1", "generated/v00.webp",
       test::withWebpChunkHalved(lossless, "VP8L", 1), 1},
  };
  for (const Undecodable& c : cases) {
    SCOPED_TRACE(c.what);
    std::shared_ptr<const AnimFile> whole, damaged;
    ASSERT_TRUE(openAnimation(test::animCorpusBytes(c.source), whole));
    ASSERT_TRUE(openAnimation(c.bytes, damaged));
    ASSERT_EQ(damaged->frameCount(), c.frames);
    EXPECT_EQ(damaged->endsEarly(),
              "frame " + std::to_string(c.frames) + " does not decode (its data is damaged)");
    AnimCursor wholeFrames(whole), keptFrames(damaged);
    for (std::size_t i = 0; i < c.frames; ++i)
      EXPECT_EQ(keptFrames.compose(i).pixels, wholeFrames.compose(i).pixels) << "frame " << i;
  }
}

TEST(AnimUndecodable, AFirstFrameThatDoesNotDecodeIsRefusedWithTheReason) {
  const AnimBytes png = test::animCorpusBytes("generated/p05.png");
  const AnimBytes webp = test::animCorpusBytes("generated/v00.webp");
  for (const AnimBytes& bytes :
       {test::withPngChunkDataHalved(png, test::pngChunkAt(png, "IDAT", 0)),
        test::withWebpChunkHalved(webp, "VP8L", 0)}) {
    std::shared_ptr<const AnimFile> file;
    const Result opened = openAnimation(bytes, file);
    EXPECT_EQ(opened.kind(), ErrorKind::NotAnImage);
    EXPECT_NE(opened.reason().find("frame 0 does not decode"), std::string::npos)
        << opened.reason();
  }
}

}  // namespace
}  // namespace tindrel
