#include "support/ChildProcess.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace tindrel::test {
namespace {

int exitStatus(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Everything readable from `fd` until its end.
std::string readAll(int fd) {
  std::string text;
  char buffer[4096];
  ::lseek(fd, 0, SEEK_SET);
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
    text.append(buffer, std::size_t(n));
  return text;
}

// An unnamed temporary file: output goes there rather than into a pipe, so a child writing a lot
// never waits for the parent, and a file size limit set in the child applies to it as well.
int anonymousFile() {
  char name[] = "/tmp/tindrel-output-XXXXXX";
  const int fd = ::mkstemp(name);
  if (fd >= 0)
    ::unlink(name);
  return fd;
}

}  // namespace

int runInChild(const std::function<bool()>& body) {
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const bool ok = body();
    std::fflush(nullptr);
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return exitStatus(status);
}

ProgramOutcome runProgram(const std::string& program,
                          const std::vector<std::string>& args,
                          const std::string& folder,
                          const std::function<bool()>& beforeExec) {
  const int out = anonymousFile();
  const int err = anonymousFile();
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(folder.c_str()) != 0 || ::dup2(out, STDOUT_FILENO) < 0 ||
        ::dup2(err, STDERR_FILENO) < 0 || (beforeExec && !beforeExec()))
      ::_exit(127);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& arg : args)
      argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ProgramOutcome outcome;
  outcome.status = exitStatus(status);
  outcome.out = readAll(out);
  outcome.err = readAll(err);
  ::close(out);
  ::close(err);
  return outcome;
}

bool dropRoot() {
  if (::geteuid() != 0)
    return true;
  constexpr uid_t kNobody = 65534;
  return ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
}

}  // namespace tindrel::test
