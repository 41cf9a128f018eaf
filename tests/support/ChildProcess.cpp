/*
 * Runs code or whole programs in forked children and reports how they ended. RunningProgram
 * captures output in two unlinked temporary files, lets a test watch the child through /proc or a
 * condition of its own, and hands over the result in wait(), which reaps the child and closes the
 * files. The other waiting methods only observe the child, so its process id stays valid until
 * wait(); afterwards pid_ is -1 and signal() does nothing.
 */
#include "support/ChildProcess.h"

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>

namespace tindrel::test {
namespace {

// An exit with 2 gives 2; death by SIGTERM (15) gives 143.
int exitStatus(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Everything readable from `fd` until its end.
std::string readAll(int fd) {
  // The child wrote through a duplicate of this descriptor and shares its offset, so reading must
  // first go back to the start.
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
  // The file lives on without a name while a descriptor is open, so nothing is left to remove.
  if (fd >= 0)
    ::unlink(name);
  return fd;
}

}  // namespace

int runInChild(const std::function<bool()>& body) {
  // Text still buffered here would be copied into the child and printed twice.
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const bool ok = body();
    // _exit skips stdio's flush, and also the destructors of static objects, which belong to the
    // parent: ProgramCopy's would delete a folder still in use.
    std::fflush(nullptr);
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return exitStatus(status);
}

RunningProgram::RunningProgram(const std::string& program,
                               const std::vector<std::string>& args,
                               const std::string& folder,
                               const std::function<bool()>& beforeExec)
    : out_(anonymousFile()), err_(anonymousFile()) {
  std::fflush(nullptr);
  pid_ = ::fork();
  if (pid_ == 0) {
    // Output is redirected before `beforeExec` runs, so its messages are captured and it may still
    // replace stdout.
    if (::chdir(folder.c_str()) != 0 || ::dup2(out_, STDOUT_FILENO) < 0 ||
        ::dup2(err_, STDERR_FILENO) < 0 || (beforeExec && !beforeExec()))
      ::_exit(127);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& arg : args)
      argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
}

// Sends no signal: it blocks until the program ends by itself.
RunningProgram::~RunningProgram() {
  if (pid_ > 0)
    wait();
}

// The check matters after wait(): kill with -1 would signal every process the user may reach.
void RunningProgram::signal(int number) {
  if (pid_ > 0)
    ::kill(pid_, number);
}

namespace {

// The first line of /proc/<pid>/`file` that starts with `key`, or "" when the program is gone.
std::string procLine(int pid, const char* file, const std::string& key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
  for (std::string line; std::getline(in, line);) {
    if (line.compare(0, key.size(), key) == 0)
      return line;
  }
  return "";
}

// Ended and not yet waited for; it stays so for wait().
bool hasEnded(int pid) {
  siginfo_t ended{};
  // WNOWAIT leaves the child to be reaped later. While it still runs, waitid also returns 0, but
  // si_pid stays 0.
  return ::waitid(P_PID, id_t(pid), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         ended.si_pid == pid;
}

bool isZeroMask(const std::string& line) {
  // "SigPnd:\t0000000000000000" is zero; any other hex digit after the colon means a pending
  // signal.
  return line.find_first_not_of("0\t ", line.find(':') + 1) == std::string::npos;
}

}  // namespace

void RunningProgram::waitUntilSignalsTaken() {
  for (;;) {
    // A signal sent with kill is pending for the process (ShdPnd), one aimed at a thread in
    // SigPnd; both must be clear.
    const std::string process = procLine(pid_, "status", "ShdPnd:");
    const std::string thread = procLine(pid_, "status", "SigPnd:");
    if (process.empty() || (isZeroMask(process) && isZeroMask(thread)))
      return;
    ::sched_yield();
  }
}

bool RunningProgram::waitUntilBlockedIn(long number, std::optional<long> firstArgument) const {
  const std::string path = "/proc/" + std::to_string(pid_) + "/syscall";
  for (;;) {
    std::ifstream file(path);
    std::string first;
    std::string argument;
    // "running" stands alone in the file, so a failed read of the argument means gone only if
    // `first` is empty too.
    if (!(file >> first >> argument) && first.empty())
      return false;  // gone
    // "running" while on a CPU; a number and its arguments (hex) while blocked in that call.
    if (first != "running" && first != "-1" && std::strtol(first.c_str(), nullptr, 10) == number &&
        (!firstArgument || std::strtol(argument.c_str(), nullptr, 16) == *firstArgument))
      return true;
    if (hasEnded(pid_))
      return false;
    std::this_thread::yield();
  }
}

bool RunningProgram::waitUntil(const std::function<bool()>& ready) const {
  for (;;) {
    if (ready())
      return true;
    // Asked once more, as the sign may have come between the last check and the program's end.
    if (hasEnded(pid_))
      return ready();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

ProgramOutcome RunningProgram::wait() {
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
  ProgramOutcome outcome;
  outcome.status = exitStatus(status);
  // Read only after waitpid, when the child has written all it will.
  outcome.out = readAll(out_);
  outcome.err = readAll(err_);
  ::close(out_);
  ::close(err_);
  return outcome;
}

ProgramOutcome runProgram(const std::string& program,
                          const std::vector<std::string>& args,
                          const std::string& folder,
                          const std::function<bool()>& beforeExec) {
  return RunningProgram(program, args, folder, beforeExec).wait();
}

namespace {

class ProgramCopy {
 public:
  explicit ProgramCopy(const std::string& program) {
    char folder[] = "/tmp/tindrel-program-XXXXXX";
    if (!::mkdtemp(folder))
      return;
    folder_ = folder;
    // mkdtemp gives access to the owner alone; another user must be able to enter.
    std::filesystem::permissions(folder_, std::filesystem::perms(0755));
    path_ = folder_ + "/" + std::filesystem::path(program).filename().string();
    std::filesystem::copy_file(program, path_);
    std::filesystem::permissions(path_, std::filesystem::perms(0755));
  }
  ~ProgramCopy() {
    std::error_code ignored;
    if (!folder_.empty())
      std::filesystem::remove_all(folder_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string folder_;
  std::string path_;
};

}  // namespace

const std::string& programForAnyUser(const std::string& program) {
  // The first call decides which program is copied; later calls get that same path whatever they
  // pass.
  static const ProgramCopy copy(program);
  return copy.path();
}

bool dropRoot() {
  if (::geteuid() != 0)
    return true;
  constexpr uid_t kNobody = 65534;
  // Groups go first: after setuid the process may no longer change them.
  return ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
}

}  // namespace tindrel::test
