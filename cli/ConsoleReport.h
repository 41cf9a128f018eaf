#pragma once

#include <cstdio>

#include "engine/Engine.h"

namespace tindrel::cli {

// Turns the events of a split run into the command's output: one line per split GIF on stdout,
// failures with their reasons on stderr, and, when asked (stderr is a terminal), the progress
// counters on stderr.
class ConsoleReport {
 public:
  ConsoleReport(std::FILE* out, std::FILE* err, bool progress);

  void show(const SplitEvent& event);
  void showError(const std::string& subject, const std::string& reason);

 private:
  void onEvent(const GifMissing& event);
  void onEvent(const GifStarted& event);
  void onEvent(const FramesFinished& event);
  void onEvent(const FrameNotWritten&) {}  // the GIF's summary names the first one
  void onEvent(const GifFinished& event);
  void endProgressLine();

  std::FILE* out_;
  std::FILE* err_;
  bool progress_;
  bool progressLineOpen_ = false;
};

}  // namespace tindrel::cli
