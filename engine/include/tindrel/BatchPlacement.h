#pragma once

#include <cstdint>
#include <string>

#include "tindrel/Result.h"

namespace tindrel {

// Where a GIF of a large batch goes, decided from its path alone so that any process on any
// machine places it the same way: with a mirror base M, the GIF M/<dirs>/<name> is split into
// OUT/<dirs>/Split-<name>.
struct MirroredGif {
  std::string relativePath;  // "<dirs>/<name>", '/' between parts
  std::string destination;   // OUT/<dirs>, where its Split- folder is claimed
  std::string folder;        // OUT/<dirs>/Split-<name>
};

// Fails when the GIF does not lie under the mirror base (compared after making both absolute
// and removing "." and ".." parts; links are not followed, so the tree as named decides).
Result mirrorGif(const std::string& gifPath,
                 const std::string& mirrorBase,
                 const std::string& outputDir,
                 MirroredGif* out);

// The shard of a batch that handles `key` (a GIF's path relative to the mirror base, or the path
// as given): the 64-bit FNV-1a hash of its bytes modulo `shardCount`. Fixed here and documented,
// so that shards started on different machines split a batch exactly once between them.
std::uint64_t shardHash(const std::string& key);
unsigned shardOf(const std::string& key, unsigned shardCount);

}  // namespace tindrel
