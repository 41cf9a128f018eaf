// What tindrel-split says and its exit status agree with what happened on the disk.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/record/FramesRecord.h"
#include "engine/record/RecordReading.h"
#include "support/ChildProcess.h"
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

// The report cannot be written: the frames are, but the run does not claim success.
TEST(HonestReport, AReportThatCannotBeWrittenFailsTheRun) {
  struct Case {
    const char* name;
    bool (*stdoutSetup)();
    const char* reason;
  };
  const Case cases[] = {
      {"full",
       [] {
         const int full = ::open("/dev/full", O_WRONLY);
         return full >= 0 && ::dup2(full, STDOUT_FILENO) >= 0;
       },
       "No space left on device"},
      {"closed", [] { return ::close(STDOUT_FILENO) == 0; }, "Bad file descriptor"},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    fs::copy_file(kRedBlue, dir.path() / "x.gif");
    const test::ProgramOutcome outcome = test::runProgram(TINDREL_SPLIT_EXE, {"-o", "out", "x.gif"},
                                                          dir.path().string(), c.stdoutSetup);
    EXPECT_EQ(outcome.status, 1) << c.name;
    EXPECT_TRUE(contains(outcome.err,
                         "tindrel-split: standard output: the report could not be "
                         "written (" +
                             std::string(c.reason) + ")"))
        << c.name << ": " << outcome.err;
    // A closed stdout must not lend its number to a frame file that the report then lands in.
    const std::optional<FramesRecord> record = readFramesRecord(dir / "out/Split-x.gif");
    ASSERT_TRUE(record) << c.name;
    for (const FramesRecordFrame& frame : record->frames) {
      std::string error;
      test::readPngFile(dir / ("out/Split-x.gif/" + frame.file), &error);
      EXPECT_EQ(error, "") << c.name << ": " << frame.file;
    }
  }
}

// The stop arrives while the last line of the report is being written, after every frame and the
// record: the run is complete, and the status says so as the report does.
TEST(HonestReport, AStopAfterEveryFrameWasWrittenStillEndsInSuccess) {
  test::TempDir dir;
  fs::copy_file(kRedBlue, dir.path() / "x.gif");
  int pipeEnds[2];
  ASSERT_EQ(::pipe2(pipeEnds, O_NONBLOCK), 0);
  // Fill the pipe, so that the report's write blocks until the test reads.
  const std::string block(4096, 'f');
  std::size_t filled = 0;
  for (ssize_t n; (n = ::write(pipeEnds[1], block.data(), block.size())) > 0;)
    filled += std::size_t(n);
  const int writeEnd = pipeEnds[1];
  test::RunningProgram split(TINDREL_SPLIT_EXE, {"-o", "out", "x.gif"}, dir.path().string(),
                             [writeEnd] {
                               ::fcntl(writeEnd, F_SETFL, 0);
                               // The reader here comes after the stop, however late: the
                               // grace that gives a line up (SIGRTMIN) never ends.
                               sigset_t grace;
                               sigemptyset(&grace);
                               sigaddset(&grace, SIGRTMIN);
                               return ::sigprocmask(SIG_BLOCK, &grace, nullptr) == 0 &&
                                      ::dup2(writeEnd, STDOUT_FILENO) >= 0;
                             });
  ::close(pipeEnds[1]);
  // The report's line is written after the record, into the full pipe: the stop lands there.
  split.waitUntilBlockedIn(SYS_write, STDOUT_FILENO);
  ASSERT_TRUE(fs::exists(dir.path() / "out/Split-x.gif/frames.json"));
  split.signal(SIGTERM);
  split.waitUntilSignalsTaken();

  std::string report;
  ::fcntl(pipeEnds[0], F_SETFL, 0);
  char buffer[4096];
  for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
    report.append(buffer, std::size_t(n));
  ::close(pipeEnds[0]);
  const test::ProgramOutcome outcome = split.wait();

  ASSERT_GE(report.size(), filled);
  EXPECT_EQ(report.substr(filled), "x.gif: 4 frames written to out/Split-x.gif\n");
  EXPECT_EQ(outcome.status, 0) << outcome.err;
}

// With stderr on a terminal the progress counts every GIF of the list, missing ones too, and so
// ends at n/n.
TEST(HonestReport, ProgressReachesTheLastGifWhenSomeAreMissing) {
  test::TempDir dir;
  fs::copy_file(kRedBlue, dir.path() / "x.gif");
  const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  ASSERT_EQ(::grantpt(terminal), 0);
  ASSERT_EQ(::unlockpt(terminal), 0);
  const std::string side = ::ptsname(terminal);
  const test::ProgramOutcome outcome =
      test::runProgram(TINDREL_SPLIT_EXE, {"-o", "out", "gone.gif", "x.gif", "gone2.gif"},
                       dir.path().string(), [&side] {
                         const int fd = ::open(side.c_str(), O_RDWR | O_NOCTTY);
                         return fd >= 0 && ::dup2(fd, STDERR_FILENO) >= 0;
                       });
  std::string shown;
  ::fcntl(terminal, F_SETFL, O_NONBLOCK);
  char buffer[4096];
  for (ssize_t n; (n = ::read(terminal, buffer, sizeof buffer)) > 0;)
    shown.append(buffer, std::size_t(n));
  ::close(terminal);

  EXPECT_EQ(outcome.status, 1);
  EXPECT_TRUE(contains(shown, "Split Progress:1/3   gone.gif")) << shown;
  EXPECT_TRUE(contains(shown, "Split Progress:2/3   x.gif")) << shown;
  EXPECT_TRUE(contains(shown, "4/4Frame")) << shown;
  EXPECT_TRUE(contains(shown, "Split Progress:3/3   gone2.gif")) << shown;
  EXPECT_TRUE(contains(shown, "tindrel-split: gone2.gif: file does not exist")) << shown;
}

}  // namespace
}  // namespace tindrel
