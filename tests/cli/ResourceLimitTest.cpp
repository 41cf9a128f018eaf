// Limits the system puts on a process fail one GIF, or slow the run down, but never abort the
// batch.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/record/RecordReading.h"
#include "support/ChildProcess.h"
#include "support/GifBuilder.h"
#include "support/PngRead.h"
#include "support/TempDir.h"
#include "tindrel/Engine.h"

namespace tindrel {
namespace {

namespace fs = std::filesystem;

const std::string kRedBlue = test::corpusDir() + "/real/animated-red-blue.gif";  // 4 frames

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

void writeBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

bool limit(int resource, rlim_t value) {
  const rlimit limit{value, value};
  return ::setrlimit(resource, &limit) == 0;
}

// A tiny file with a canvas of 90 million pixels: hundreds of MB once composed.
std::vector<std::uint8_t> hugeCanvas() {
  test::BuiltFrame dot = test::frameFromRows(0, 0, {"1"});
  test::BuiltFrame other = test::frameFromRows(5, 5, {"0"});
  return test::GifBuilder(10000, 9000)
      .globalPalette({{0, 0, 0}, {9, 9, 9}})
      .frame(dot)
      .frame(other)
      .build();
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TINDREL_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(TINDREL_TEST_ASAN)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

TEST(ResourceLimit, OutOfMemoryFailsOneGifAndTheBatchGoesOn) {
  if (kSanitized)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
  test::TempDir dir;
  writeBytes(dir.path() / "huge.gif", hugeCanvas());
  fs::copy_file(kRedBlue, dir.path() / "small.gif");
  const test::ProgramOutcome outcome =
      test::runProgram(TINDREL_SPLIT_EXE, {"-j1", "-o", "out", "huge.gif", "small.gif"},
                       dir.path().string(), [] { return limit(RLIMIT_AS, rlim_t(256) << 20); });

  EXPECT_EQ(outcome.status, 1) << outcome.err;
  EXPECT_TRUE(contains(outcome.err, "not enough memory")) << outcome.err;
  EXPECT_EQ(outcome.out, "small.gif: 4 frames written to out/Split-small.gif\n") << outcome.err;
  EXPECT_TRUE(readFramesRecord(dir / "out/Split-small.gif"));
  EXPECT_FALSE(fs::exists(dir.path() / "out/Split-huge.gif/frames.json"));
}

// Root is exempt from the process limit: the program runs as nobody, from a copy nobody reaches.
TEST(ResourceLimit, NoThreadToStartMeansTheCallingThreadEncodes) {
  test::TempDir dir;
  fs::permissions(dir.path(), fs::perms(0777));
  fs::copy_file(kRedBlue, dir.path() / "small.gif");
  // LeakSanitizer's check at exit needs a thread of its own, which this limit forbids.
  const char* asanOptions = std::getenv("ASAN_OPTIONS");
  const std::string savedOptions = asanOptions ? asanOptions : "";
  if (kSanitized)
    setenv("ASAN_OPTIONS", (savedOptions + ":detect_leaks=0").c_str(), 1);
  const test::ProgramOutcome outcome = test::runProgram(
      test::programForAnyUser(TINDREL_SPLIT_EXE), {"-j", "64", "-o", "out", "small.gif"},
      dir.path().string(), [] { return test::dropRoot() && limit(RLIMIT_NPROC, 1); });
  if (kSanitized)
    setenv("ASAN_OPTIONS", savedOptions.c_str(), 1);

  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.out, "small.gif: 4 frames written to out/Split-small.gif\n");
  EXPECT_TRUE(readFramesRecord(dir / "out/Split-small.gif"));
}

}  // namespace
}  // namespace tindrel
