#pragma once

#include <signal.h>

namespace tindrel::cli {

// Ctrl+C, SIGTERM and SIGHUP only raise a flag, so the split can stop between frames and let the
// frames in flight finish: a signal that killed the process mid-save would leave a temporary file.
// A line of the report that a pipe has no room for gets 50 ms after the stop for its reader to
// take it; then it is given up (the real-time signal SIGRTMIN marks that moment), so that a
// reader that stopped reading does not hold the stop off.
void installStopSignalHandlers();
bool stopRequested();

constexpr int kStopStatus = 130;
// Before the split writes anything (a list read from a pipe, a manifest that is a FIFO, the
// planning of --skip-done), a stop signal ends the process at once with kStopStatus: nothing is
// half done then, and a blocked read must not keep it waiting.
void endAtOnceOnStop(bool atOnce);

// Blocks the stop signals in this thread while it lives; threads started meanwhile keep them
// blocked, so the signals reach the main thread and never interrupt a worker's file writes.
class StopSignalsBlocked {
 public:
  StopSignalsBlocked();
  ~StopSignalsBlocked();
  StopSignalsBlocked(const StopSignalsBlocked&) = delete;
  StopSignalsBlocked& operator=(const StopSignalsBlocked&) = delete;

 private:
  sigset_t previous_;
};

// Writing to a closed pipe must fail as a write, not kill the process mid-save.
void ignoreBrokenPipes();
// Past a file size limit (ulimit -f) a write then fails with EFBIG, reported like a full disk,
// instead of the process being killed with a temporary file left behind.
void ignoreFileSizeLimitSignal();

}  // namespace tindrel::cli
