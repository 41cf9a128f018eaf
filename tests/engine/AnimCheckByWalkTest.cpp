// A file opened with FrameCheck::ByWalk keeps its damaged frames until a walk paints them: the
// walk finds the same first damaged frame as the check at open, decoding each frame once.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimCursor.h"
#include "engine/anim/AnimFile.h"
#include "engine/hash/Sha256.h"
#include "engine/input/OpenAnimation.h"
#include "engine/split/GifSplit.h"
#include "support/AnimDamage.h"
#include "support/TempDir.h"
#include "tindrel/EncoderPool.h"

namespace tindrel {
namespace {

using test::AnimBytes;

// The frames of another opened file, counting how often each is decoded.
class CountingFile : public AnimFile {
 public:
  // The inner file's properties and frame list are copied into the base's own fields once, here;
  // only decoding and blending are forwarded. The base is initialised first, so inner->format()
  // reads the pointer before it is moved from, and inner_ must stay declared before counts_, whose
  // size comes from it.
  explicit CountingFile(std::shared_ptr<const AnimFile> inner)
      : AnimFile(inner->format()), inner_(std::move(inner)), counts_(inner_->frameCount()) {
    width_ = inner_->width();
    height_ = inner_->height();
    for (std::size_t i = 0; i < inner_->frameCount(); ++i)
      frames_.push_back(inner_->frame(i));
    loopCount_ = inner_->loopCount();
    endsEarly_ = inner_->endsEarly();
    animated_ = inner_->animated();
  }
  void decodeFrame(std::size_t index, RgbaImage& out, std::uint32_t& rows) const override {
    // Counted before the call is forwarded, so a decode that fails is counted as well.
    ++counts_[index];
    inner_->decodeFrame(index, out, rows);
  }
  void blendRow(std::size_t index,
                std::uint32_t y,
                std::uint8_t* dst,
                const std::uint8_t* src) const override {
    inner_->blendRow(index, y, dst, src);
  }
  unsigned decodesOf(std::size_t index) const { return counts_[index].load(); }

 private:
  std::shared_ptr<const AnimFile> inner_;
  // One counter per frame, mutable because decodeFrame() is const and atomic so that decodes on
  // several threads would still add up. The vector gets its full size at construction, since
  // atomics can be neither copied nor moved.
  mutable std::vector<std::atomic<unsigned>> counts_;
};

TEST(AnimCheckByWalk, AWalkFindsTheFirstDamagedFrameDecodingEachFrameOnce) {
  const AnimBytes png = test::animCorpusBytes("generated/p05.png");
  const AnimBytes webp = test::animCorpusBytes("generated/v01.webp");
  // IDAT holds frame 0, so fdAT chunk n, counted from 0, belongs to frame n + 1: chunk 5 is frame
  // 6, and chunk 2 below is frame 3.
  const AnimBytes cutAt6 = test::withPngChunkDataHalved(png, test::pngChunkAt(png, "fdAT", 5));
  const struct {
    const char* what;
    AnimBytes bytes;
  } cases[] = {
      {"whole APNG", png},
      {"whole WebP", webp},
      {"APNG damaged in frames 3 and 6",
       test::withPngChunkDataHalved(cutAt6, test::pngChunkAt(cutAt6, "fdAT", 2))},
      {"APNG damaged in frame 6", cutAt6},
      {"WebP whose frame 2 is cut inside its VP8 chunk",
       test::withWebpChunkHalved(webp, "VP8 ", 1)},
      {"WebP whose frame 1 has an unknown ALPH method", test::withWebpAlphaMethodBroken(webp, 0)},
  };
  for (const auto& c : cases) {
    for (const bool ahead : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (ahead ? ", decoded ahead" : ""));
      std::shared_ptr<const AnimFile> checked, unchecked;
      ASSERT_TRUE(openAnimation(c.bytes, checked));
      ASSERT_TRUE(openAnimation(c.bytes, unchecked, FrameCheck::byWalk()));
      // The check at open drops the first damaged frame and those after it, while the unchecked
      // file still lists them.
      ASSERT_GE(unchecked->frameCount(), checked->frameCount());
      auto counting = std::make_shared<CountingFile>(unchecked);
      AnimCursor walk(counting);
      walk.allowDecodeAhead(ahead);
      std::size_t frame = 0;
      // The loop stops after the compose() that meets damage, so frame ends one past the last
      // frame composed. With damage found at frame 3 it ends at 4: frames 0 to 3 must have been
      // decoded exactly once, later ones at most once.
      for (; frame < counting->frameCount() && walk.firstUndecodable() == SIZE_MAX; ++frame)
        (void)walk.compose(frame);
      const std::size_t found = walk.firstUndecodable();
      // Equal counts mean the check at open dropped nothing, so the walk must find nothing either.
      // Otherwise the checked count is itself the index of the first damaged frame: with frames 3
      // and 6 damaged it is 3, and the walk never gets to 6.
      if (checked->frameCount() == unchecked->frameCount()) {
        EXPECT_EQ(found, SIZE_MAX);
      } else {
        EXPECT_EQ(found, checked->frameCount());
        EXPECT_EQ(undecodableFrameReason(found), checked->endsEarly());
      }
      for (std::size_t i = 0; i < counting->frameCount(); ++i) {
        if (i < frame) {
          EXPECT_EQ(counting->decodesOf(i), 1u) << "frame " << i;
        } else {
          EXPECT_LE(counting->decodesOf(i), 1u) << "frame " << i;  // at most decoded ahead
        }
      }
    }
  }
}

// Steps one split to its end and returns its summary. The pool is declared before the split that
// uses it, so it is destroyed after it.
GifSplitSummary splitOf(const std::string& path, const std::string& into, SplitOrder order) {
  EncoderPool pool(2);
  GifSplit split(path, into, pool, order);
  while (!split.done())
    split.step();
  return split.finish();
}

// Sorted, because directory iteration has no set order and the lists are compared as they are. A
// folder that does not exist gives an empty list.
std::vector<std::string> filesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  if (std::filesystem::exists(folder))
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

void writeFile(const std::filesystem::path& path, const AnimBytes& bytes) {
  // The temporary stream closes at the end of this statement, so the bytes are in the file before
  // the caller goes on.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// First to last, the split's own walk finds the damage (no frame is decoded at open); last to
// first, the check at open does. Both end the split at the same frame and say so alike, and
// both clear the frames past that one that a killed split of the same file left.
TEST(AnimCheckByWalk, ASplitFirstToLastFindsTheDamageInItsWalkAsTheCheckAtOpenDoes) {
  const AnimBytes png = test::animCorpusBytes("generated/p05.png");
  const AnimBytes webp = test::animCorpusBytes("generated/v01.webp");
  const struct {
    const char* name;
    AnimBytes bytes;
    // The number of frames before the damage, or 0 to leave the written count unchecked. In the
    // WebP, chunk numbers are not frame numbers: its second "VP8 " chunk belongs to frame 2.
    std::size_t kept;
  } cases[] = {
      {"whole.png", png, 0},
      {"frame3.png", test::withPngChunkDataHalved(png, test::pngChunkAt(png, "fdAT", 2)), 3},
      {"frame2.webp", test::withWebpChunkHalved(webp, "VP8 ", 1), 2},
      {"frame0.png", test::withPngChunkDataHalved(png, test::pngChunkAt(png, "IDAT", 0)), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const std::string path = (dir.path() / c.name).string();
    writeFile(path, c.bytes);
    // Both destinations get a folder of the same name, so that listings and records can be
    // compared directly.
    const std::filesystem::path walked = dir.path() / "walked", checked = dir.path() / "checked";
    const std::string folder = std::string("Split-") + c.name;
    for (const auto& destination : {walked, checked}) {
      std::filesystem::create_directories(destination / folder);
      // The marker a killed split of this file leaves, naming it.
      const std::string marker = std::to_string(c.bytes.size()) + ' ' +
                                 Sha256::hexOf(c.bytes.data(), c.bytes.size()) + '\n';
      // The marker is the file's size in bytes, a space, the SHA-256 of its content in hex and a
      // newline, so it must be made from the very bytes written to path.
      writeFile(destination / folder / ".tindrel-split", AnimBytes(marker.begin(), marker.end()));
      for (const char* left : {"1.png", "5.png", "6.png"})
        writeFile(destination / folder / left, AnimBytes{1, 2, 3});
    }
    // The counter belongs to the class, not to one file, so only its change counts. The
    // first-to-last split has to run first: it must leave the value as it was, and the second
    // split must raise it.
    const std::uint64_t before = AnimFile::framesCheckedAtOpen();
    const GifSplitSummary byWalk = splitOf(path, walked.string(), SplitOrder::FirstToLast);
    EXPECT_EQ(AnimFile::framesCheckedAtOpen(), before) << "the split decoded frames at open";
    const GifSplitSummary atOpen = splitOf(path, checked.string(), SplitOrder::LastToFirst);
    EXPECT_GT(AnimFile::framesCheckedAtOpen(), before);
    EXPECT_EQ(byWalk.result.ok(), atOpen.result.ok());
    EXPECT_EQ(byWalk.result.reason(), atOpen.result.reason());
    EXPECT_EQ(byWalk.frameCount, atOpen.frameCount);
    EXPECT_EQ(byWalk.frames.written, atOpen.frames.written);
    EXPECT_EQ(byWalk.frames.total, atOpen.frames.total);
    EXPECT_EQ(byWalk.frames.cancelled, atOpen.frames.cancelled);
    EXPECT_EQ(byWalk.endsEarly.has_value(), atOpen.endsEarly.has_value());
    if (byWalk.endsEarly && atOpen.endsEarly) {
      EXPECT_EQ(*byWalk.endsEarly, *atOpen.endsEarly);
      EXPECT_EQ(byWalk.endsEarly->why, atOpen.endsEarly->why);
    }
    if (c.kept > 0) {
      EXPECT_EQ(byWalk.frames.written, c.kept);
    }
    EXPECT_EQ(filesIn(walked), filesIn(checked));
    // With frame3.png, frames 0 to 2 are written, so a leftover 5.png or 6.png that only one of
    // the orders cleared would show up here.
    EXPECT_EQ(filesIn(walked / folder), filesIn(checked / folder));
    std::ifstream walkedRecord(walked / folder / "frames.json"),
        checkedRecord(checked / folder / "frames.json");
    const std::string a((std::istreambuf_iterator<char>(walkedRecord)), {}),
        b((std::istreambuf_iterator<char>(checkedRecord)), {});
    // The records must match byte for byte. One that cannot be opened reads as empty text, so a
    // record present on one side only fails here too.
    EXPECT_EQ(a, b);
  }
}

}  // namespace
}  // namespace tindrel
