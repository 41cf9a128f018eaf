/*
 * Checks the exact strings OutputNamer gives for frame paths, bare file names and joined paths.
 */
#include <gtest/gtest.h>

#include <string>

#include "tindrel/OutputNamer.h"

namespace tindrel {
namespace {

TEST(Naming, FramePathsAreZeroBasedIndices) {
  EXPECT_EQ(OutputNamer::framePath("/o/Split-cat.gif", 0), "/o/Split-cat.gif/0.png");
  EXPECT_EQ(OutputNamer::framePath("/o/Split-cat.gif", 11), "/o/Split-cat.gif/11.png");
  EXPECT_EQ(OutputNamer::fileNameOf("cat.gif"), "cat.gif");
  EXPECT_EQ(OutputNamer::fileNameOf("/a/b/cat.gif"), "cat.gif");
  // Only the directory is dropped; the space, inner dot and upper-case extension stay.
  EXPECT_EQ(OutputNamer::fileNameOf("/a/my cat.v2.GIF"), "my cat.v2.GIF");
  // A directory's trailing slash is not doubled, even for the root, where it is the whole path.
  EXPECT_EQ(OutputNamer::join("/out/", "Split-cat.gif"), "/out/Split-cat.gif");
  EXPECT_EQ(OutputNamer::join("/", "Split-cat.gif"), "/Split-cat.gif");
}

}  // namespace
}  // namespace tindrel
