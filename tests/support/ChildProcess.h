#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tindrel::test {

// Runs `body` in a forked child, for what must not touch the test process: resource limits,
// another user's identity, a peak memory measured alone. Returns the child's exit status (0 when
// body returned true, 1 when false) or 128 + the signal that ended it. The child reports its own
// failures on stderr.
int runInChild(const std::function<bool()>& body);

struct ProgramOutcome {
  int status = -1;  // exit status, or 128 + signal number
  std::string out;
  std::string err;
};

// `program` started with `args` in `folder`, stdout and stderr captured. `beforeExec` runs in the
// child just before exec (limits, signal dispositions, identity, other stdout); returning false
// ends the child with status 127. Waits for the child when dropped unwaited.
class RunningProgram {
 public:
  RunningProgram(const std::string& program,
                 const std::vector<std::string>& args,
                 const std::string& folder,
                 const std::function<bool()>& beforeExec = {});
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  void signal(int number);
  // Returns once the program is blocked in system call `number` (e.g. SYS_read), and when given
  // with `firstArgument` as its first argument (a write to descriptor 1, say), as
  // /proc/<pid>/syscall tells; false when it ended first. With waitUntilSignalsTaken (no signal
  // sent to it is pending any more: its handlers ran), a test aims a signal at a chosen moment by
  // what the program is doing, not by a guess of how long it takes.
  bool waitUntilBlockedIn(long number, std::optional<long> firstArgument = std::nullopt) const;
  void waitUntilSignalsTaken();
  // Returns once `ready` holds (asked every millisecond), false when the program ended first:
  // for a sign the program gives outside itself, such as a file it makes.
  bool waitUntil(const std::function<bool()>& ready) const;
  ProgramOutcome wait();

 private:
  int pid_ = -1;
  int out_ = -1;
  int err_ = -1;
};

// Starts `program` and waits for it.
ProgramOutcome runProgram(const std::string& program,
                          const std::vector<std::string>& args,
                          const std::string& folder,
                          const std::function<bool()>& beforeExec = {});

// A copy of the executable at `program` that any user may run: a child that drops to nobody
// cannot start a program inside a checkout under /root. Made once per test process, in a
// temporary folder removed at its end.
const std::string& programForAnyUser(const std::string& program);

// Makes the calling process an ordinary user (nobody) when it runs as root, so that permission
// checks apply; does nothing otherwise.
bool dropRoot();

}  // namespace tindrel::test
