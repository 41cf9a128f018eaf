// The built `tindrel` as a user starts it: --help, --version and wrong options on a machine
// without a display, and stop signals that leave nothing behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace tindrel::test {
namespace {

namespace fs = std::filesystem;

const std::string kWindow = TINDREL_WINDOW_EXE;

// No display of any kind, and Qt not told which platform to use.
bool withoutDisplay() {
  // Runs in the forked child just before exec, so the test process keeps its own environment.
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
    ::unsetenv(name);
  return true;
}

struct AnswerCase {
  const char* name;
  std::vector<std::string> args;
  int status;
  // An empty text, here or in `err`, is found in any output; the test then uses the status to
  // decide which stream must be empty.
  const char* out;  // found in stdout
  const char* err;  // found in stderr
};

// GoogleTest finds this overload by argument type and names the case in a failure instead of
// dumping its bytes.
void PrintTo(const AnswerCase& c, std::ostream* out) {
  *out << c.name;
}

class WindowAnswers : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(WindowAnswers, WithoutADisplayAndWithoutOpeningTheWindow) {
  const AnswerCase& c = GetParam();
  TempDir folder;
  const ProgramOutcome outcome =
      runProgram(kWindow, c.args, folder.path().string(), withoutDisplay);
  EXPECT_EQ(outcome.status, c.status) << outcome.err;
  EXPECT_NE(outcome.out.find(c.out), std::string::npos) << outcome.out;
  EXPECT_NE(outcome.err.find(c.err), std::string::npos) << outcome.err;
  if (c.status == 0) {
    EXPECT_EQ(outcome.err, "");
  } else {
    EXPECT_EQ(outcome.out, "");
  }
  // The folder was the child's working directory, so a file made by a relative path would show up
  // here.
  EXPECT_TRUE(fs::is_empty(folder.path())) << "nothing is written";
}

// The lambda makes each name the last part of a test's name, so names must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    WindowAnswers,
    ::testing::Values(
        AnswerCase{"Version", {"--version"}, 0, "tindrel " TINDREL_VERSION "\n", ""},
        AnswerCase{"Help", {"--help"}, 0, "Usage: tindrel [OPTION]... [FILE]...\n", ""},
        AnswerCase{"ShortHelp", {"-h"}, 0, "--version", ""},
        AnswerCase{"HelpAfterFiles", {"cat.gif", "--help"}, 0, "Usage: tindrel", ""},
        AnswerCase{"UnknownOption",
                   {"cat.gif", "--fast"},
                   2,
                   "",
                   "tindrel: unknown option --fast\nUsage: tindrel [OPTION]... [FILE]...\n"},
        AnswerCase{"UnknownShortOption", {"-x"}, 2, "", "Try 'tindrel --help' for more."}),
    [](const auto& tested) { return std::string(tested.param.name); });

// `rfind` from position 0 can match only at the start: "Tindrel-ab" counts, "my-Tindrel-ab" does
// not.
bool hasTindrelFolder(const fs::path& folder) {
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename().string().rfind("Tindrel-", 0) == 0)
      return true;
  }
  return false;
}

struct StopCase {
  const char* name;
  int signal;
  bool withMessage;  // started with a missing file, so its message may be open at the signal
};

void PrintTo(const StopCase& c, std::ostream* out) {
  *out << c.name;
}

class WindowStops : public ::testing::TestWithParam<StopCase> {};

TEST_P(WindowStops, EndsThroughItsEventLoopAndLeavesNoTemporaryFolder) {
  const StopCase& c = GetParam();
  // Declared before the program, so it is destroyed only after the program's destructor has waited
  // for the child.
  TempDir temporary;
  const std::string tmp = temporary.path().string();
  std::vector<std::string> args;
  if (c.withMessage)
    args.push_back("missing.gif");
  // TMPDIR leads the program's temporary folder into this test's own, apart from those of other
  // runs. Should the program end without making one, waitUntil returns false, and the wait() in
  // the failure message has an ended child to collect.
  RunningProgram window(kWindow, args, tmp, [&tmp] {
    return ::setenv("TMPDIR", tmp.c_str(), 1) == 0 &&
           ::setenv("XDG_RUNTIME_DIR", tmp.c_str(), 1) == 0 &&
           ::setenv("QT_QPA_PLATFORM", "offscreen", 1) == 0;
  });
  // The window makes its temporary folder once the signals are taken care of.
  ASSERT_TRUE(window.waitUntil([&] { return hasTindrelFolder(temporary.path()); }))
      << window.wait().err;
  window.signal(c.signal);
  const ProgramOutcome outcome = window.wait();

  // Death by the signal itself would give 143 for SIGTERM or 129 for SIGHUP (128 plus the number),
  // so 130 there means the program caught it and exited by itself. SIGINT gives 130 either way;
  // the folder check below covers that case.
  EXPECT_EQ(outcome.status, 130) << strsignal(c.signal) << "\n" << outcome.err;
  EXPECT_FALSE(hasTindrelFolder(temporary.path()));
}

INSTANTIATE_TEST_SUITE_P(Signals,
                         WindowStops,
                         ::testing::Values(StopCase{"Term", SIGTERM, false},
                                           StopCase{"Int", SIGINT, false},
                                           StopCase{"Hup", SIGHUP, false},
                                           StopCase{"TermWithAMessage", SIGTERM, true}),
                         [](const auto& tested) { return std::string(tested.param.name); });

}  // namespace
}  // namespace tindrel::test
