#pragma once

#include <cstdio>
#include <string>

#include "tindrel/Engine.h"

namespace tindrel::cli {

// Turns the events of a split run into the command's output: one line per split GIF on stdout,
// failures with their reasons on stderr, and, when asked (stderr is a terminal), the progress
// counters on stderr.
class ConsoleReport {
 public:
  ConsoleReport(std::FILE* out, std::FILE* err, bool progress);

  void show(const SplitEvent& event);
  void showError(const std::string& subject, const std::string& reason);
  // Flushes the report. False (after saying so on stderr) when some of it could not be written,
  // e.g. stdout was closed or its disk full: then the run must not claim success.
  bool finish();
  // A line of the report's own on stdout: "<count> still PNG/WebP/AVIF images skipped (not
  // animated)"; on stderr when stdout carries records (--info).
  void showStillSkipped(std::size_t count, bool toStderr);

 private:
  void onEvent(const GifMissing& event);
  void onEvent(const GifStarted& event);
  void onEvent(const FramesFinished& event);
  void onEvent(const FrameNotWritten&) {}  // the GIF's summary names the first one
  void onEvent(const GifFinished& event);
  void showGifProgress(std::size_t number, std::size_t count, const std::string& gifPath);
  void endProgressLine();
  void flushOut();
  std::string shown(const std::string& name, bool terminal) const;

  std::FILE* out_;
  std::FILE* err_;
  bool progress_;
  bool outTerminal_;  // names are quoted on a terminal, so escape sequences in them stay inert
  bool errTerminal_;
  bool progressLineOpen_ = false;
  int outError_ = 0;  // the first failure to write the report
};

// `name` as ls shows it on a terminal: as it is when it holds no control character, else quoted
// the shell's way with those characters as $'\ooo'.
std::string quotedForTerminal(const std::string& name);

}  // namespace tindrel::cli
