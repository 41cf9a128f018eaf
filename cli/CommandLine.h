#pragma once

#include <string>
#include <vector>

#include "tindrel/Engine.h"

namespace tindrel::cli {

struct CommandLine {
  enum class Action { Split, Help, Version, Usage };

  Action action = Action::Split;
  std::string outputDir = ".";
  unsigned jobs = 0;  // 0: one per CPU the process may use
  bool quiet = false;
  bool info = false;  // --info: print each GIF's record, write nothing
  std::vector<std::string> gifs;
  // Large batches.
  bool recursive = false;              // a GIF argument that is a folder: every GIF under it
  std::vector<std::string> filesFrom;  // lists of GIF paths, "-" for standard input
  bool nullSeparated = false;          // -0: those lists are NUL-separated
  std::string manifest;                // empty: none
  BatchOptions batch;                  // the frame plan, mirror, shard, --skip-done
  bool namesGiven = false;             // --name; else the format's {i}.<extension>
  bool flatteningGiven = false;        // --quality or --background
  bool sheetTuned = false;             // a --sheet-... option
  std::string usageError;              // with Action::Usage
};

// `tindrel-split [-o DIR] [-j N] [-q] [batch options] [--] GIF...`, plus --help and --version.
CommandLine parseCommandLine(const std::vector<std::string>& args);

std::string helpText();

}  // namespace tindrel::cli
