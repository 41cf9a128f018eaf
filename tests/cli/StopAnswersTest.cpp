// A stop signal ends tindrel-split at any stage, also while it waits before splitting: on a list
// from standard input, or on a manifest that is a FIFO nobody reads; and while that manifest is
// full, whether it lists GIFs skipped by --skip-done or GIFs being split; and while nobody reads
// its stdout or stderr.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/record/FramesRecord.h"
#include "engine/record/SplitDescription.h"
#include "engine/split/SplitFolder.h"
#include "support/ChildProcess.h"
#include "support/PngRead.h"
#include "support/TempDir.h"
#include "tindrel/FrameImage.h"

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

// Another process splits the same GIF (it holds the folder's lock): a stop ends the wait for it.
TEST(StopAnswers, AStopEndsTheWaitForAnotherProcessSplittingTheSameGif) {
  for (const int signal : {SIGINT, SIGTERM}) {
    test::TempDir dir;
    const std::string gif = dir / "x.gif";
    fs::copy_file(test::corpusDir() + "/real/animated-red-blue.gif", gif);
    fs::create_directory(dir / "out");
    const FramesRecord source = describeSplit(FrameImage::open(gif), "x.gif");
    std::optional<SplitFolder> held;
    ASSERT_TRUE(SplitFolder::claim(dir / "out", "x.gif", source, source.frames.size(), {}, held));
    test::RunningProgram split(TINDREL_SPLIT_EXE, {"-o", "out", "x.gif"}, dir.path().string(), [] {
      ::alarm(5);  // a process that ignores the stop ends anyway, and fails the test
      return true;
    });
    // It waits in a sleep between looks at the lock.
    ASSERT_TRUE(split.waitUntilBlockedIn(SYS_clock_nanosleep)) << strsignal(signal);
    split.signal(signal);
    const test::ProgramOutcome outcome = split.wait();
    EXPECT_EQ(outcome.status, 130) << strsignal(signal) << outcome.err;
    EXPECT_NE(outcome.err.find("stopped"), std::string::npos) << outcome.err;
    EXPECT_EQ(fs::exists(dir / "out/Split-x.gif (2)"), false) << "no copy made";
  }
}

// A reader that opened the manifest FIFO and never reads: the pipe fills with lines and the
// process waits for room, where only a stop can end it.
TEST(StopAnswers, AStopEndsTheProcessWhileTheManifestFifoIsFull) {
  struct Case {
    const char* name;
    bool splitBefore;  // the tree was split once: the lines are of skipped GIFs
  };
  for (const Case c : {Case{"reporting GIFs split before", true}, Case{"splitting", false}}) {
    test::TempDir dir;
    fs::create_directories(dir.path() / "tree");
    // Long names make long lines: a few hundred fill the pipe.
    for (int i = 0; i < 300; ++i)
      fs::copy_file(test::corpusDir() + "/real/pjw-thumbnail.gif",
                    dir.path() / "tree" / (std::string(180, 'g') + std::to_string(i) + ".gif"));
    const std::vector<std::string> args = {"-q",          "-j", "1",   "-r",
                                           "--skip-done", "-o", "out", "tree"};
    if (c.splitBefore) {
      ASSERT_EQ(test::runProgram(TINDREL_SPLIT_EXE, args, dir.path().string()).status, 0);
    }
    ASSERT_EQ(::mkfifo((dir.path() / "manifest").c_str(), 0600), 0);
    std::vector<std::string> withManifest = args;
    withManifest.insert(withManifest.begin(), {"--manifest", "manifest"});
    test::RunningProgram split(TINDREL_SPLIT_EXE, withManifest, dir.path().string(), [] {
      ::alarm(60);  // a process that ignores the stop ends anyway, and fails the test
      const int null = ::open("/dev/null", O_WRONLY);
      return null >= 0 && ::dup2(null, STDOUT_FILENO) == STDOUT_FILENO;
    });
    const int reader = ::open((dir.path() / "manifest").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    ASSERT_TRUE(split.waitUntilBlockedIn(SYS_poll)) << c.name;
    split.signal(SIGINT);
    const test::ProgramOutcome outcome = split.wait();
    ::close(reader);
    EXPECT_EQ(outcome.status, 130) << c.name << outcome.err;
  }
}

// Nobody reads the pipe the program's stdout or stderr goes to: a report longer than the pipe
// holds blocks it in write(), where only the stop's grace can end it.
TEST(StopAnswers, AStopEndsTheProcessWhileNobodyReadsItsReport) {
  struct Case {
    const char* name;
    bool splitBefore;  // the lines are of GIFs skipped as split before
    int stream;        // the errors of missing GIFs go to stderr
  };
  const Case cases[] = {
      {"skipped lines on stdout", true, STDOUT_FILENO},
      {"written lines on stdout", false, STDOUT_FILENO},
      {"errors on stderr", false, STDERR_FILENO},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    fs::create_directories(dir.path() / "tree");
    std::vector<std::string> args = {"-q", "-j", "1", "--skip-done", "-o", "out"};
    // Long names make long lines: a few hundred fill the pipe.
    for (int i = 0; i < 300; ++i) {
      const fs::path gif =
          dir.path() / "tree" / (std::string(240, 'g') + std::to_string(i) + ".gif");
      if (c.stream == STDOUT_FILENO)
        fs::copy_file(test::corpusDir() + "/real/pjw-thumbnail.gif", gif);
      args.push_back(gif.string());
    }
    if (c.splitBefore) {
      ASSERT_EQ(test::runProgram(TINDREL_SPLIT_EXE, args, dir.path().string()).status, 0);
    }
    int report[2];
    ASSERT_EQ(::pipe2(report, O_CLOEXEC), 0);
    const int writeEnd = report[1];
    const int stream = c.stream;
    test::RunningProgram split(TINDREL_SPLIT_EXE, args, dir.path().string(), [writeEnd, stream] {
      ::alarm(60);  // a process that ignores the stop ends anyway, and fails the test
      return ::dup2(writeEnd, stream) == stream;
    });
    ::close(report[1]);
    ASSERT_TRUE(split.waitUntilBlockedIn(SYS_write, c.stream)) << c.name;
    split.signal(SIGTERM);
    const test::ProgramOutcome outcome = split.wait();
    ::close(report[0]);
    EXPECT_EQ(outcome.status, 130) << c.name;
  }
}

}  // namespace
}  // namespace tindrel
