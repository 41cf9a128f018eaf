#pragma once

#include <functional>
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

// Runs `program` with `args` in `folder` and waits for it, capturing stdout and stderr.
// `beforeExec` runs in the child just before exec (limits, signal dispositions, identity);
// returning false ends the child with status 127.
ProgramOutcome runProgram(const std::string& program,
                          const std::vector<std::string>& args,
                          const std::string& folder,
                          const std::function<bool()>& beforeExec = {});

// Makes the calling process an ordinary user (nobody) when it runs as root, so that permission
// checks apply; does nothing otherwise.
bool dropRoot();

}  // namespace tindrel::test
