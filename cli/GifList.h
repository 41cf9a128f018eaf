#pragma once

#include <string>
#include <vector>

#include "CommandLine.h"
#include "tindrel/Engine.h"

namespace tindrel::cli {

// The GIFs a command line names: its arguments, then the lines of each --files-from list; with
// -r a folder stands for every *.gif under it (any case), sorted. With -r, one folder argument
// and no --mirror, that folder is the mirror base. Fails when a list cannot be read.
Result collectGifs(CommandLine* line, std::vector<std::string>* gifs);

}  // namespace tindrel::cli
