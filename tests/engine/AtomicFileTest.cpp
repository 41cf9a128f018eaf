/*
 * Checks writeFileAtomically on a real folder: a save replaces the whole file, and a failed one
 * leaves the old contents and no temporary file. The fixture gives each test a new folder under
 * /tmp, where saveText makes the call being tested while plantFile and readText use plain streams,
 * so the checks do not rest on the code they check. Leftovers are found by listing the folder with
 * namesIn. Cases that give up root or lower a resource limit run in a child process, so that the
 * change does not reach later tests, and only a status comes back.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "engine/io/AtomicFile.h"
#include "support/ChildProcess.h"

namespace tindrel {
namespace fs = std::filesystem;
namespace {

// A file that cannot be opened also reads as empty text, so an empty result does not prove that
// the file exists.
std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary: it is flushed and closed by the end of the statement, so the text is
// in the file when this returns.
void plantFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

Result saveText(const std::string& path, const std::string& text, FileSync sync = FileSync::None) {
  return writeFileAtomically(path, reinterpret_cast<const std::uint8_t*>(text.data()), text.size(),
                             sync);
}

// Directory order is unspecified, hence the sort. Hidden names are listed too, so a leftover
// temporary shows up whatever it is called.
std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The reason is the system's text alone: the caller shows the path beside it, once.
bool failsWithReason(const Result& result, const std::string& path, int error) {
  const std::string text = std::generic_category().message(error);
  if (result.kind() == ErrorKind::WriteFailed && result.reason() == text)
    return true;
  // This runs inside a child process, where a failed EXPECT would not count in the parent's test.
  // The details go to stderr and the verdict travels back as the return value.
  std::fprintf(stderr, "expected a failure of %s with the reason \"%s\", got \"%s\"\n",
               path.c_str(), text.c_str(), result.reason().c_str());
  return false;
}

class AtomicFile : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char name[] = "/tmp/tindrel-atomic-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    folder_ = name;
  }
  void TearDown() override {
    std::error_code ignored;
    // An ordinary user cannot delete entries from a folder without write permission, such as the
    // 0555 one made below, so owner rights are given back before remove_all. Errors are dropped to
    // keep the cleanup from throwing.
    fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (const auto& entry : fs::recursive_directory_iterator(folder_, ignored)) {
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(folder_, ignored);
  }
  std::string at(const std::string& name) const { return (folder_ / name).string(); }

  fs::path folder_;
};

TEST_F(AtomicFile, ReplacesAnExistingFileWithNoTemporaryLeft) {
  // The old text is longer than the new, so writing over it without truncation would leave a
  // visible tail.
  plantFile(folder_ / "0.png", "old contents, longer than the new ones");
  for (FileSync sync : {FileSync::None, FileSync::BeforeRename}) {
    ASSERT_TRUE(saveText(at("0.png"), "new", sync).ok());
    EXPECT_EQ(readText(folder_ / "0.png"), "new");
    EXPECT_EQ(namesIn(folder_), std::vector<std::string>{"0.png"});
  }
}

TEST_F(AtomicFile, WritesAnEmptyFileAndRelativePaths) {
  ASSERT_TRUE(saveText(at("empty.png"), "").ok());
  EXPECT_TRUE(fs::is_regular_file(folder_ / "empty.png"));
  EXPECT_EQ(fs::file_size(folder_ / "empty.png"), 0u);

  const fs::path before = fs::current_path();
  // A bare name has no folder part to put a temporary file in. The current folder belongs to the
  // whole process, so it is restored before the assertion, which may leave the test early.
  fs::current_path(folder_);
  const Result bare = saveText("bare.png", "x");
  fs::current_path(before);
  ASSERT_TRUE(bare.ok()) << bare.reason();
  EXPECT_EQ(readText(folder_ / "bare.png"), "x");
}

// A frame path that the system accepts must be writable, though the temporary file's name is
// longer than the frame's.
TEST_F(AtomicFile, WritesAPathJustUnderTheSystemLimit) {
  fs::path folder = folder_;
  const std::size_t limit = PATH_MAX - 1;  // bytes, without the terminating zero
  // Each round adds a slash and 200 letters. With PATH_MAX 4096 and the 26-byte folder from
  // mkdtemp, 20 rounds give 4046 bytes; rest is then 4095 - 4046 - 6 - 1 = 42, the last 1 being
  // the slash before the e's. The path comes to exactly 4095.
  while (folder.string().size() + 201 + std::string("/0.png").size() <= limit)
    folder /= std::string(200, 'd');
  const std::size_t rest = limit - folder.string().size() - std::string("/0.png").size() - 1;
  if (rest > 0)
    folder /= std::string(rest, 'e');
  fs::create_directories(folder);
  const std::string path = (folder / "0.png").string();
  ASSERT_EQ(path.size(), limit);

  const Result saved = saveText(path, "frame");
  EXPECT_TRUE(saved.ok()) << saved.reason();
  EXPECT_EQ(namesIn(folder), std::vector<std::string>{"0.png"});
}

TEST_F(AtomicFile, NewFileGetsTheModeOfAnOrdinaryNewFile) {
  const mode_t old = ::umask(027);
  const Result result = saveText(at("0.png"), "x");
  ::umask(old);
  ASSERT_TRUE(result.ok());
  struct stat info {};
  ASSERT_EQ(::stat(at("0.png").c_str(), &info), 0);
  // An ordinary new file asks for 0666, and the umask 027 takes that to 0640. A temporary file's
  // private 0600, if kept, would fail here.
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(AtomicFile, ReplacesASymbolicLinkWithoutTouchingItsTarget) {
  plantFile(folder_ / "elsewhere.txt", "precious");
  fs::create_symlink(folder_ / "elsewhere.txt", folder_ / "0.png");
  fs::create_symlink(folder_ / "nowhere", folder_ / "1.png");  // dangling

  // Opening these paths for writing would follow the links, changing elsewhere.txt and creating
  // "nowhere". Renaming a finished file over them replaces the links themselves.
  for (const char* name : {"0.png", "1.png"}) {
    ASSERT_TRUE(saveText(at(name), "frame").ok());
    EXPECT_FALSE(fs::is_symlink(folder_ / name));
    EXPECT_EQ(readText(folder_ / name), "frame");
  }
  EXPECT_EQ(readText(folder_ / "elsewhere.txt"), "precious");
  EXPECT_FALSE(fs::exists(folder_ / "nowhere"));
}

TEST_F(AtomicFile, FailsWithAReasonAndLeavesTheFolderAsItWas) {
  plantFile(folder_ / "file", "a file, not a folder");
  fs::create_directory(folder_ / "0.png");
  fs::create_directory(folder_ / "locked");
  plantFile(folder_ / "locked" / "0.png", "old");
  fs::permissions(folder_ / "locked", fs::perms(0555));
  fs::permissions(folder_, fs::perms(0755));  // so that an unprivileged child can reach it

  struct Case {
    std::string path;
    int error;
  };
  const std::vector<Case> cases = {
      {at("missing/0.png"), ENOENT},
      {at("file/0.png"), ENOTDIR},
      {at("0.png"), EISDIR},
      {at("locked/0.png"), EACCES},
  };
  const auto before = namesIn(folder_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Root passes permission checks: the locked folder needs an ordinary user, in a child.
    const int status = test::runInChild([&] {
      if (c.error == EACCES && !test::dropRoot())
        return false;
      return failsWithReason(saveText(c.path, "new"), c.path, c.error);
    });
    EXPECT_EQ(status, 0);
  }
  EXPECT_EQ(namesIn(folder_), before);
  // The target of the EISDIR case is a folder, so a temporary file could also have been left
  // inside it.
  EXPECT_TRUE(fs::is_empty(folder_ / "0.png"));
  EXPECT_EQ(namesIn(folder_ / "locked"), std::vector<std::string>{"0.png"});
  EXPECT_EQ(readText(folder_ / "locked" / "0.png"), "old");
}

TEST_F(AtomicFile, AFileSizeLimitHitMidWriteLeavesTheOldFileWhole) {
  plantFile(folder_ / "0.png", "old");
  const std::string path = at("0.png");
  // Sixteen times the 4096-byte limit set in the child, so the failure comes after part of the
  // data could be written, not when the file is created.
  const std::string big(64 * 1024, 'x');
  const int status = test::runInChild([&] {
    // Without SIGXFSZ ignored the child would die; ignored, write() fails with EFBIG.
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
      return false;
    return failsWithReason(saveText(path, big), path, EFBIG);
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(readText(folder_ / "0.png"), "old");
  EXPECT_EQ(namesIn(folder_), std::vector<std::string>{"0.png"});
}

}  // namespace
}  // namespace tindrel
