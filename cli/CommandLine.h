#pragma once

#include <string>
#include <vector>

namespace tindrel::cli {

struct CommandLine {
  enum class Action { Split, Help, Version, Usage };

  Action action = Action::Split;
  std::string outputDir = ".";
  unsigned jobs = 0;  // 0: one per core
  bool quiet = false;
  std::vector<std::string> gifs;
  std::string usageError;  // with Action::Usage
};

// `tindrel-split [-o DIR] [-j N] [-q] [--] GIF...`, plus --help and --version.
CommandLine parseCommandLine(const std::vector<std::string>& args);

std::string helpText();

}  // namespace tindrel::cli
