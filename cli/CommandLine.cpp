#include "cli/CommandLine.h"

#include <cstddef>
#include <string>
#include <utility>

namespace tindrel::cli {
namespace {

constexpr unsigned kMaxJobs = 256;

bool parseJobs(const std::string& text, unsigned* jobs) {
  if (text.empty() || text.size() > 3)
    return false;
  unsigned value = 0;
  for (char c : text) {
    if (c < '0' || c > '9')
      return false;
    value = value * 10 + unsigned(c - '0');
  }
  if (value == 0 || value > kMaxJobs)
    return false;
  *jobs = value;
  return true;
}

CommandLine usage(std::string error) {
  CommandLine line;
  line.action = CommandLine::Action::Usage;
  line.usageError = std::move(error);
  return line;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      line.gifs.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "-h" || arg == "--help") {
      line.action = CommandLine::Action::Help;
      return line;
    } else if (arg == "--version") {
      line.action = CommandLine::Action::Version;
      return line;
    } else if (arg == "-q") {
      line.quiet = true;
    } else if (arg[1] == 'o' || arg[1] == 'j') {
      // "-o DIR" or "-oDIR"; the same for -j.
      const std::string name = arg.substr(0, 2);
      if (arg.size() == 2 && i + 1 == args.size())
        return usage(name + " needs a value");
      const std::string value = arg.size() > 2 ? arg.substr(2) : args[++i];
      if (name == "-o") {
        if (value.empty())
          return usage("-o needs a folder");
        line.outputDir = value;
      } else if (!parseJobs(value, &line.jobs)) {
        return usage("-j needs a number of workers from 1 to " + std::to_string(kMaxJobs));
      }
    } else {
      return usage("unknown option " + arg);
    }
  }
  if (line.gifs.empty())
    return usage("no GIF given");
  return line;
}

std::string helpText() {
  return "Usage: tindrel-split [-o DIR] [-j N] [-q] [--] GIF...\n"
         "Writes every frame of each GIF as DIR/Split-<file name>/<i>.png (i from 0), then\n"
         "frames.json, the record of the split. A split is complete when its folder holds\n"
         "frames.json: a split that was stopped or failed leaves none.\n"
         "A folder already holding a split of the same GIF is split again in place; a folder\n"
         "holding anything else is left alone and the GIF goes to \"Split-<file name> (2)\",\n"
         "\"(3)\", ...\n"
         "\n"
         "  -o DIR     folder for the Split- folders (default: the current folder;\n"
         "             made when missing)\n"
         "  -j N       encode with N worker threads (default: one per core)\n"
         "  -q         no progress on stderr (shown only when stderr is a terminal)\n"
         "  --         ends the options: later arguments are GIFs, even when they start with -\n"
         "  --help     this text\n"
         "  --version  the version\n"
         "\n"
         "Prints one line per split GIF on stdout, each failure with its reason on stderr.\n"
         "Exit status: 0 every frame of every GIF written, 1 a GIF is missing or failed,\n"
         "2 wrong usage, 130 stopped by Ctrl+C, SIGTERM or SIGHUP (frames in flight are\n"
         "finished, no temporary file is left). When the report cannot be written to stdout\n"
         "the status is 1.\n";
}

}  // namespace tindrel::cli
