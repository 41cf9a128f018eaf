#pragma once

#include <string>
#include <vector>

namespace tindrel {

// What the window's command line asks for. It is read before anything of the window system is
// made, so --help, --version and a wrong option are answered on a machine without a display.
struct WindowCommandLine {
  enum class Action { OpenWindow, Help, Version, Usage };
  Action action = Action::OpenWindow;
  std::vector<std::string> files;  // files and folders to open, in the order given
  std::string usageError;          // for Usage, e.g. "unknown option --fast"
};

// `args` without the program's name.
WindowCommandLine parseWindowCommandLine(const std::vector<std::string>& args);

std::string windowHelpText();
std::string windowVersionText();
// For stderr: the error, the synopsis and where help is.
std::string windowUsageText(const std::string& usageError);

constexpr int kWindowWrongUsage = 2;
// Ctrl+C, SIGTERM or SIGHUP, as for tindrel-split.
constexpr int kWindowStopped = 130;

}  // namespace tindrel
