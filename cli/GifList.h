#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "tindrel/Engine.h"

namespace tindrel::cli {

// The files a command line names: its arguments, then the lines of each --files-from list; with
// -r a folder stands for every *.gif, *.png, *.apng, *.webp and *.avif under it (any case),
// sorted, less the still PNG, WebP and AVIF pictures (counted in *stillSkipped): a tree of earlier
// splits is full of them. With -r, one folder argument and no --mirror, that folder is the mirror
// base. Blank lines and lines starting with # in a list are skipped, and a line holding a NUL
// byte fails; with -0 a list is NUL-separated instead. Fails when a list cannot be read. Folders
// under -r that cannot be listed are each a failed entry in *unreadable; still PNG, WebP and AVIF
// pictures under -r are counted in *stillSkipped.
Result collectGifs(CommandLine* line,
                   std::vector<std::string>* gifs,
                   std::vector<ManifestEntry>* unreadable,
                   std::size_t* stillSkipped);

}  // namespace tindrel::cli
