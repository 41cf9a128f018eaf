#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "support/TempDir.h"
#include "tindrel/FrameFacts.h"

namespace tindrel {
namespace {

constexpr std::size_t kBlock = FrameFacts::kFramesPerBlock;

PixelHash hashFor(std::size_t frame) {
  return {0x9e3779b97f4a7c15ull * (frame + 1), frame, true};
}

// Frames set in an order that sends blocks to the file and brings them back (a late hash for a
// block set aside, a count before its hash) read back as set, and frames never set as unknown.
TEST(FrameFacts, BlocksSetAsideComeBackWhole) {
  test::TempDir dir;
  FrameFacts facts(dir.path().string(), 2);
  const std::size_t frames = 9 * kBlock + 17;
  std::vector<std::size_t> order;
  for (std::size_t frame = 0; frame < frames; frame += 3)
    order.push_back(frame);
  order.push_back(1);  // block 0 again, long set aside
  order.push_back(5 * kBlock + 1);
  for (std::size_t frame : order) {
    facts.setChangedPixels(frame, frame * 7);
    facts.setHash(frame, hashFor(frame));
  }
  facts.setChangedPixels(20 * kBlock, 0);  // a count alone, past the rest
  ASSERT_TRUE(facts.state()) << facts.state().reason();
  // Made and unlinked at once: nothing left in the folder.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

  for (std::size_t frame = 0; frame < 21 * kBlock; ++frame) {
    const bool set = (frame < frames && frame % 3 == 0) || frame == 1 || frame == 5 * kBlock + 1;
    const PixelHash hash = facts.hashOf(frame);
    if (set) {
      EXPECT_EQ(hash, hashFor(frame)) << frame;
      EXPECT_EQ(facts.changedPixelsOf(frame), std::optional<std::uint64_t>(frame * 7)) << frame;
    } else {
      EXPECT_FALSE(hash.known) << frame;
      const auto expected = frame == 20 * kBlock ? std::optional<std::uint64_t>(0) : std::nullopt;
      EXPECT_EQ(facts.changedPixelsOf(frame), expected) << frame;
    }
  }
  EXPECT_TRUE(facts.state());
}

// What fits in memory needs no file; what does not, in a folder that cannot take one, is a
// failure the caller can see (a record without those hashes would be wrong).
TEST(FrameFacts, SettingAsideIntoAMissingFolderFails) {
  test::TempDir dir;
  FrameFacts facts(dir / "gone", 2);
  for (std::size_t frame = 0; frame < 2 * kBlock; ++frame)
    facts.setHash(frame, hashFor(frame));
  EXPECT_TRUE(facts.state());
  facts.setHash(2 * kBlock, hashFor(2 * kBlock));
  EXPECT_FALSE(facts.state());
  EXPECT_EQ(facts.state().kind(), ErrorKind::WriteFailed);
}

// A split writes into its opened folder, wherever the folder's name leads by then: the scratch
// file goes there too.
TEST(FrameFacts, TheScratchFileGoesIntoTheOpenedFolder) {
  test::TempDir dir;
  const int folder = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  {
    FrameFacts facts(dir / "gone", 1);
    facts.makeScratchIn(folder);
    for (std::size_t frame = 0; frame < 3 * kBlock; frame += 5)
      facts.setHash(frame, hashFor(frame));
    ASSERT_TRUE(facts.state()) << facts.state().reason();
    for (std::size_t frame = 0; frame < 3 * kBlock; frame += 5)
      EXPECT_EQ(facts.hashOf(frame), hashFor(frame)) << frame;
  }
  ::close(folder);
}

}  // namespace
}  // namespace tindrel
