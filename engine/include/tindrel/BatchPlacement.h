#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tindrel/BatchManifest.h"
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

struct BatchOptions {
  std::optional<std::string> mirrorBase;
  unsigned shard = 0;
  unsigned shardCount = 1;
  bool skipDone = false;
};

// What a batch process does with its list of GIFs: the GIFs of its shard to split (with one
// destination each when mirrored, else `destinations` is empty and all go to the output folder),
// and the entries of those it settles without splitting (already split, outside the mirror base).
struct BatchPlan {
  std::vector<std::string> gifPaths;
  std::vector<std::string> destinations;
  // Per GIF: its Split-<name> is also the name of a folder the mirror makes for GIFs of the list
  // (an input folder called Split-<name> beside it), so the GIF goes to "(2)" in any order.
  std::vector<bool> firstNamesTaken;
  std::vector<ManifestEntry> settled;
};

// With skipDone, a GIF is done when its folder's record names its bytes and lists exactly the
// frames `framePlan` picks, under the names it gives them.
BatchPlan planBatch(const std::vector<std::string>& gifPaths,
                    const std::string& outputDir,
                    const BatchOptions& options,
                    const FramePlan& framePlan = {});

}  // namespace tindrel
