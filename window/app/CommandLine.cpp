/*
 * Turns the window program's arguments into one action and a list of files, and builds the texts
 * for help, version and a wrong option. Parsing prints nothing and touches no file; the error it
 * stores is what the usage text takes.
 */
#include "app/CommandLine.h"

#include "about/ProductIdentity.h"

namespace tindrel {

// The first help, version or unknown option ends the reading, so "--version --fast" reports no
// error.
WindowCommandLine parseWindowCommandLine(const std::vector<std::string>& args) {
  WindowCommandLine line;
  bool optionsEnded = false;
  for (const std::string& arg : args) {
    // "-" alone is a file name like any other; so is everything after "--".
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      // An empty argument lands here too: its size is tested before arg[0] is read.
      line.files.push_back(arg);
    } else if (arg == "--") {
      // Only the first "--" is dropped; after it, another "--" is a file.
      optionsEnded = true;
    } else if (arg == "-h" || arg == "--help") {
      line.action = WindowCommandLine::Action::Help;
      return line;
    } else if (arg == "--version") {
      line.action = WindowCommandLine::Action::Version;
      return line;
    } else {
      // A fresh value leaves out files already gathered: "a.gif --fast" gives Usage with none.
      WindowCommandLine wrong;
      wrong.action = WindowCommandLine::Action::Usage;
      wrong.usageError = "unknown option " + arg;
      return wrong;
    }
  }
  return line;
}

std::string windowHelpText() {
  return "Usage: tindrel [OPTION]... [FILE]...\n"
         "Opens the Tindrel window, which takes animated GIF, APNG, WebP and AVIF pictures apart\n"
         "into PNG frames exactly as a web browser shows them.\n"
         "\n"
         "Each FILE joins the file list and the first is previewed. A folder adds the animated\n"
         "pictures in it, not those of its subfolders, as a drop on the window does.\n"
         "\n"
         "  -h, --help  this help\n"
         "  --version   the version\n"
         "  --          the arguments after it are files, even those starting with '-'\n"
         "\n"
         "Exit status: 0 when the window was closed, 2 for a wrong option, 130 when stopped by\n"
         "Ctrl+C, SIGTERM or SIGHUP (a split under way stops as closing the window stops it).\n"
         "\n"
         "Splitting without a window: tindrel-split --help.\n";
}

std::string windowVersionText() {
  // Starting from std::string makes + join text; two character arrays cannot be added.
  return std::string("tindrel ") + identity::kVersion + "\n";
}

std::string windowUsageText(const std::string& usageError) {
  return "tindrel: " + usageError +
         "\nUsage: tindrel [OPTION]... [FILE]...\nTry 'tindrel --help' for more.\n";
}

}  // namespace tindrel
