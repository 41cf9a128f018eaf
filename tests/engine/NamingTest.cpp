#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/split/OutputNamer.h"
#include "support/TempDir.h"

namespace tindrel {
namespace {

struct NamingCase {
  const char* name;
  std::string destination;
  std::vector<std::string> gifs;
  std::vector<std::string> folders;  // expected, one per GIF in order
};

void PrintTo(const NamingCase& c, std::ostream* out) {
  *out << c.name;
}

class Naming : public testing::TestWithParam<NamingCase> {};

TEST_P(Naming, FoldersOfOneRun) {
  const NamingCase& c = GetParam();
  OutputNamer namer(c.destination);
  for (std::size_t i = 0; i < c.gifs.size(); ++i)
    EXPECT_EQ(namer.folderFor(c.gifs[i]), c.folders[i]) << "GIF " << i << ": " << c.gifs[i];
}

INSTANTIATE_TEST_SUITE_P(
    Runs,
    Naming,
    testing::Values(
        NamingCase{"PlainName", "/out", {"/gifs/cat.gif"}, {"/out/Split-cat.gif"}},
        NamingCase{"DestinationEndsWithSeparator", "/out/", {"/a/cat.gif"}, {"/out/Split-cat.gif"}},
        NamingCase{"RootDestination", "/", {"/a/cat.gif"}, {"/Split-cat.gif"}},
        NamingCase{"NameKeepsDotsAndBlanks",
                   "/o",
                   {"/a/my cat.v2.GIF"},
                   {"/o/Split-my cat.v2.GIF"}},
        NamingCase{"SameNameOtherFolders",
                   "/o",
                   {"/a/cat.gif", "/b/cat.gif", "/c/cat.gif"},
                   {"/o/Split-cat.gif", "/o/Split-cat.gif (2)", "/o/Split-cat.gif (3)"}},
        NamingCase{"SamePathAgainKeepsItsFolder",
                   "/o",
                   {"/a/cat.gif", "/b/cat.gif", "/a/cat.gif", "/b/cat.gif"},
                   {"/o/Split-cat.gif", "/o/Split-cat.gif (2)", "/o/Split-cat.gif",
                    "/o/Split-cat.gif (2)"}},
        NamingCase{"SamePathOtherSpelling",
                   "/o",
                   {"/a/cat.gif", "/a/./x/../cat.gif", "//a//cat.gif"},
                   {"/o/Split-cat.gif", "/o/Split-cat.gif", "/o/Split-cat.gif"}},
        NamingCase{"OtherNamesDoNotCount",
                   "/o",
                   {"/a/cat.gif", "/a/dog.gif", "/b/cat.gif"},
                   {"/o/Split-cat.gif", "/o/Split-dog.gif", "/o/Split-cat.gif (2)"}},
        NamingCase{"NumberedNameAlreadyTaken",
                   "/o",
                   {"/a/cat.gif (2)", "/a/cat.gif", "/b/cat.gif"},
                   {"/o/Split-cat.gif (2)", "/o/Split-cat.gif", "/o/Split-cat.gif (3)"}}),
    [](const testing::TestParamInfo<NamingCase>& info) { return std::string(info.param.name); });

TEST(Naming, RelativeAndLinkedPathsAreTheSameGif) {
  test::TempDir dir;
  std::ofstream(dir / "cat.gif") << "x";
  std::filesystem::create_symlink(dir / "cat.gif", dir / "link.gif");
  std::filesystem::create_directory(dir / "b");
  std::ofstream(dir / "b/cat.gif") << "y";

  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  OutputNamer namer("/o");
  const std::string first = namer.folderFor(dir / "cat.gif");
  const std::string relative = namer.folderFor("cat.gif");
  const std::string linked = namer.folderFor(dir / "link.gif");
  const std::string other = namer.folderFor("b/cat.gif");
  std::filesystem::current_path(previous);

  EXPECT_EQ(first, "/o/Split-cat.gif");
  EXPECT_EQ(relative, first);
  EXPECT_EQ(linked, first) << "a link to a GIF already split is that GIF";
  EXPECT_EQ(other, "/o/Split-cat.gif (2)");
}

TEST(Naming, FramePathsAreZeroBasedIndices) {
  EXPECT_EQ(OutputNamer::framePath("/o/Split-cat.gif", 0), "/o/Split-cat.gif/0.png");
  EXPECT_EQ(OutputNamer::framePath("/o/Split-cat.gif", 11), "/o/Split-cat.gif/11.png");
  EXPECT_EQ(OutputNamer::fileNameOf("cat.gif"), "cat.gif");
  EXPECT_EQ(OutputNamer::fileNameOf("/a/b/cat.gif"), "cat.gif");
}

}  // namespace
}  // namespace tindrel
