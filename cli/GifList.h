#pragma once

#include <string>
#include <vector>

#include "CommandLine.h"
#include "tindrel/Engine.h"

namespace tindrel::cli {

// The GIFs a command line names: its arguments, then the lines of each --files-from list; with
// -r a folder stands for every *.gif under it (any case), sorted. With -r, one folder argument
// and no --mirror, that folder is the mirror base. Blank lines and lines starting with # in a list
// are skipped. Fails when a list cannot be read. Folders under -r that cannot be listed are each a
// failed entry in *unreadable.
Result collectGifs(CommandLine* line,
                   std::vector<std::string>* gifs,
                   std::vector<ManifestEntry>* unreadable);

}  // namespace tindrel::cli
