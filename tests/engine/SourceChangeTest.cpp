#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/compose/FrameCursor.h"
#include "engine/gif/GifFile.h"
#include "engine/record/FramesRecord.h"
#include "engine/record/RecordReading.h"
#include "engine/split/GifSplit.h"
#include "support/GifBuilder.h"
#include "support/TempDir.h"
#include "tindrel/EncoderPool.h"
#include "tindrel/FrameWriter.h"

namespace tindrel {
namespace {

namespace fs = std::filesystem;

void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Rewrites the file in place with other bytes of the same size, as a program saving over it
// would; its time moves on even where the clock is coarse, or is put back as it was.
void rewriteInPlace(const std::string& path, bool timePutBack = false) {
  std::vector<std::uint8_t> other = test::noiseGif(128, 1);
  other.resize(fs::file_size(path), 0);
  const fs::file_time_type before = fs::last_write_time(path);
  writeFile(path, other);
  fs::last_write_time(path, timePutBack ? before : before + std::chrono::seconds(2));
}

// Noise frames: the file is several times the window a decoder reads through, so a cut in its
// middle leaves later frames unread.
constexpr int kFrames = 30;

TEST(SourceChange, WalkOverACutFileSaysWhyAndKeepsGoing) {
  test::TempDir dir;
  const std::string gif = dir / "cut.gif";
  writeFile(gif, test::noiseGif(128, kFrames));
  std::shared_ptr<const GifFile> file;
  ASSERT_TRUE(GifFile::open(gif, file));
  ASSERT_EQ(file->frameCount(), std::size_t(kFrames));
  fs::resize_file(gif, fs::file_size(gif) / 2);

  for (const bool backward : {false, true}) {
    FrameCursor cursor(file);
    for (int k = 0; k < kFrames; ++k) {
      cursor.select(std::size_t(backward ? kFrames - 1 - k : k));
      ASSERT_NE(cursor.indexed(), nullptr);
    }
  }
  EXPECT_TRUE(file->source().failed());
  EXPECT_EQ(file->source().failure().reason(), kSourceChanged);
  // Not a frame to save either.
  EncoderPool pool(1);
  FrameWriter writer(file, {{std::size_t(kFrames - 1), dir / "last.png"}}, pool);
  while (!writer.done())
    writer.step();
  const WriteSummary written = writer.finish();
  EXPECT_EQ(written.written, 0u);
  ASSERT_TRUE(written.readFailure);
  EXPECT_EQ(written.readFailure->reason(), kSourceChanged);
  EXPECT_FALSE(fs::exists(dir / "last.png"));
}

TEST(SourceChange, ChangesNoReadMetShowWhenLookedFor) {
  test::TempDir dir;
  const std::string gif = dir / "a.gif";
  writeFile(gif, test::noiseGif(128, 2));
  std::shared_ptr<const GifFile> file;
  ASSERT_TRUE(GifFile::open(gif, file));
  EXPECT_TRUE(file->source().checkUnchanged());

  rewriteInPlace(gif);
  EXPECT_FALSE(file->source().failed()) << "nothing was read since";
  const Result changed = file->source().checkUnchanged();
  EXPECT_EQ(changed.kind(), ErrorKind::Unreadable);
  EXPECT_EQ(changed.reason(), kSourceChanged);
}

// chmod, touch -a, a hard link, a rename or unlink of the open file, an xattr: the bytes are the
// same, so a split over any of them completes with its record, and an unlinked file is still read.
TEST(SourceChange, MetadataAloneIsNoChange) {
  const struct {
    const char* name;
    std::function<bool(const std::string&)> change;
  } cases[] = {
      {"chmod", [](const std::string& gif) { return ::chmod(gif.c_str(), 0600) == 0; }},
      {"touch -a",
       [](const std::string& gif) {
         const struct timespec times[2] = {{12345, 0}, {0, UTIME_OMIT}};
         return ::utimensat(AT_FDCWD, gif.c_str(), times, 0) == 0;
       }},
      {"hard link",
       [](const std::string& gif) { return ::link(gif.c_str(), (gif + ".link").c_str()) == 0; }},
      {"rename",
       [](const std::string& gif) { return ::rename(gif.c_str(), (gif + ".moved").c_str()) == 0; }},
      {"unlink", [](const std::string& gif) { return ::unlink(gif.c_str()) == 0; }},
      {"xattr",
       [](const std::string& gif) {
         // Not every file system takes user attributes: chmod moves the change time alike.
         return ::setxattr(gif.c_str(), "user.tindrel", "1", 1, 0) == 0 ||
                ((errno == ENOTSUP || errno == EPERM) && ::chmod(gif.c_str(), 0640) == 0);
       }},
  };
  for (const auto& c : cases) {
    test::TempDir dir;
    const std::string gif = dir / "cat.gif";
    writeFile(gif, test::noiseGif(128, kFrames));
    EncoderPool pool(2);
    GifSplit split(gif, dir.path().string(), pool, SplitOrder::FirstToLast);
    for (int i = 0; i < 3 && !split.done(); ++i)
      split.step();
    // The change time moves on even where the clock is coarse.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(c.change(gif)) << c.name << ": " << std::strerror(errno);
    while (!split.done())
      split.step();
    const GifSplitSummary summary = split.finish();
    EXPECT_TRUE(summary.result) << c.name << ": " << summary.result.reason();
    EXPECT_EQ(summary.frames.written, std::size_t(kFrames)) << c.name;
    EXPECT_TRUE(readFramesRecord(summary.folder)) << c.name;
  }
}

struct ChangeCase {
  const char* name;
  SplitOrder order;
  bool cut;  // else rewritten in place, same size
  bool timePutBack = false;
};

void PrintTo(const ChangeCase& c, std::ostream* out) {
  *out << c.name;
}

class SplitOfAChangingGif : public testing::TestWithParam<ChangeCase> {};

// The split fails for this GIF with the reason, and leaves no record vouching for its frames.
TEST_P(SplitOfAChangingGif, FailsWithTheReasonAndNoRecord) {
  test::TempDir dir;
  const std::string gif = dir / "cat.gif";
  writeFile(gif, test::noiseGif(128, kFrames));
  EncoderPool pool(2);
  GifSplit split(gif, dir.path().string(), pool, GetParam().order);
  ASSERT_FALSE(split.done());
  for (int i = 0; i < 3 && !split.done(); ++i)
    split.step();
  if (GetParam().cut)
    fs::resize_file(gif, fs::file_size(gif) / 2);
  else
    rewriteInPlace(gif, GetParam().timePutBack);
  while (!split.done())
    split.step();
  const GifSplitSummary summary = split.finish();

  EXPECT_FALSE(summary.result);
  EXPECT_EQ(summary.result.reason(), kSourceChanged);
  EXPECT_EQ(summary.failurePath, gif);
  EXPECT_FALSE(fs::exists(fs::path(summary.folder) / FramesRecord::kFileName));
  if (GetParam().cut) {
    EXPECT_LT(summary.frames.written, std::size_t(kFrames)) << "frames after the cut unwritten";
  }
}

INSTANTIATE_TEST_SUITE_P(
    CutOrRewritten,
    SplitOfAChangingGif,
    testing::Values(ChangeCase{"cut_first_to_last", SplitOrder::FirstToLast, true},
                    ChangeCase{"cut_last_to_first", SplitOrder::LastToFirst, true},
                    ChangeCase{"rewritten_first_to_last", SplitOrder::FirstToLast, false},
                    ChangeCase{"rewritten_time_put_back", SplitOrder::FirstToLast, false, true},
                    ChangeCase{"rewritten_time_put_back_last_to_first", SplitOrder::LastToFirst,
                               false, true}),
    [](const testing::TestParamInfo<ChangeCase>& tested) {
      return std::string(tested.param.name);
    });

}  // namespace
}  // namespace tindrel
