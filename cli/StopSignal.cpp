#include "StopSignal.h"

#include <pthread.h>
#include <unistd.h>

#include <csignal>
#include <initializer_list>

namespace tindrel::cli {
namespace {

volatile std::sig_atomic_t stopFlag = 0;
volatile std::sig_atomic_t endAtOnce = 0;

extern "C" void raiseStopFlag(int) {
  if (endAtOnce)
    ::_exit(kStopStatus);
  stopFlag = 1;
}

sigset_t stopSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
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
