#include "StopSignal.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <initializer_list>

namespace tindrel::cli {
namespace {

// Atomics, not volatile sig_atomic_t: the handler may run on any thread that has the signals
// unblocked (a decoding thread started later), and the main thread reads the flag.
std::atomic<int> stopFlag{0};
std::atomic<int> endAtOnce{0};
static_assert(std::atomic<int>::is_always_lock_free,
              "a signal handler may only use lock-free atomics");

// How long after a stop the reader of stdout or stderr has to take a line that waits for room.
constexpr long kOutputGraceNanoseconds = 50'000'000;
timer_t outputGraceTimer;
bool outputGraceTimerMade = false;

int outputGraceSignal() {
  return SIGRTMIN;
}

extern "C" void raiseStopFlag(int) {
  if (endAtOnce)
    ::_exit(kStopStatus);
  if (!stopFlag && outputGraceTimerMade) {
    itimerspec once{};
    once.it_value.tv_nsec = kOutputGraceNanoseconds;
    ::timer_settime(outputGraceTimer, 0, &once, nullptr);
  }
  stopFlag = 1;
}

// A pipe or socket whose reader stopped reading would hold the report's write for ever: from now
// on its writes fail at once instead. A pipe gets a description of the process's own (through
// /proc), so that the other writers sharing the pipe keep theirs as it was. Terminals are left
// alone: the key that stops the run also resumes a terminal's output.
void stopWaitingForReader(int fd) {
  struct stat info;
  if (::fstat(fd, &info) != 0 || !(S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)))
    return;
  char path[] = "/proc/self/fd/N";
  path[sizeof path - 2] = char('0' + fd);
  const int own = ::open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (own >= 0) {
    ::dup2(own, fd);
    ::close(own);
    return;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// The grace after a stop has passed. The signal also ends a write waiting in the pipe: it is
// restarted, now on the non-blocking descriptor, and fails.
extern "C" void giveUpWaitingForReaders(int) {
  const int savedErrno = errno;
  stopWaitingForReader(STDOUT_FILENO);
  stopWaitingForReader(STDERR_FILENO);
  errno = savedErrno;
}

sigset_t stopSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  sigaddset(&set, outputGraceSignal());
  return set;
}

}  // namespace

void installStopSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = raiseStopFlag;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  // SIGHUP: the terminal closed or the connection dropped; the frames in flight still finish.
  for (const int signal : {SIGINT, SIGTERM, SIGHUP})
    sigaction(signal, &action, nullptr);

  action.sa_handler = giveUpWaitingForReaders;
  sigaction(outputGraceSignal(), &action, nullptr);
  sigevent expiry{};
  expiry.sigev_notify = SIGEV_SIGNAL;
  expiry.sigev_signo = outputGraceSignal();
  outputGraceTimerMade = ::timer_create(CLOCK_MONOTONIC, &expiry, &outputGraceTimer) == 0;
}

bool stopRequested() {
  return stopFlag != 0;
}

void endAtOnceOnStop(bool atOnce) {
  endAtOnce = atOnce ? 1 : 0;
  if (atOnce && stopFlag)
    ::_exit(kStopStatus);
}

StopSignalsBlocked::StopSignalsBlocked() {
  const sigset_t set = stopSignals();
  pthread_sigmask(SIG_BLOCK, &set, &previous_);
}

StopSignalsBlocked::~StopSignalsBlocked() {
  pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

namespace {

void ignore(int signal) {
  struct sigaction action {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

}  // namespace

void ignoreBrokenPipes() {
  ignore(SIGPIPE);
}

void ignoreFileSizeLimitSignal() {
  ignore(SIGXFSZ);
}

}  // namespace tindrel::cli
