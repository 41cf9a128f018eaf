// A stop signal ends tindrel-split at any stage, also while it waits before splitting: on a list
// from standard input, or on a manifest that is a FIFO nobody reads.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace tindrel {
namespace {

namespace fs = std::filesystem;

TEST(StopAnswers, AStopEndsTheProcessWhileItWaitsBeforeSplitting) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    long blockedIn;  // the system call it waits in
  };
  const Case cases[] = {
      {"list on standard input", {"-o", "out", "--files-from", "-"}, SYS_read},
      {"manifest on a FIFO", {"-o", "out", "--manifest", "fifo", "x.gif"}, SYS_openat},
  };
  for (const Case& c : cases) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
      test::TempDir dir;
      ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
      int input[2];
      ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
      const int readEnd = input[0];
      test::RunningProgram split(TINDREL_SPLIT_EXE, c.args, dir.path().string(), [readEnd] {
        ::alarm(60);  // a process that ignores the stop ends anyway, and fails the test
        return ::dup2(readEnd, STDIN_FILENO) == STDIN_FILENO;
      });
      ::close(input[0]);
      ASSERT_TRUE(split.waitUntilBlockedIn(c.blockedIn)) << c.name;
      split.signal(signal);
      const test::ProgramOutcome outcome = split.wait();
      ::close(input[1]);
      EXPECT_EQ(outcome.status, 130) << c.name << " " << strsignal(signal) << outcome.err;
      EXPECT_FALSE(fs::exists(dir.path() / "out/Split-x.gif")) << c.name;
    }
  }
}

}  // namespace
}  // namespace tindrel
