#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tindrel/BatchManifest.h"
#include "tindrel/FramePlan.h"
#include "tindrel/SplitRun.h"

namespace tindrel {

class EncoderPool;

// How a batch is split, whoever starts it: the command, the Python module and the window all
// fill this in and call planBatch, then BatchPlan::start. A new option is a field here and its
// use in planBatch or start, nowhere else.
struct BatchOptions {
  // GIFs under it are split into OUT/<dirs>/Split-<name>, as they lie under it (BatchPlacement.h).
  std::optional<std::string> mirrorBase;
  unsigned shard = 0;  // this process splits the GIFs of one shard of shardCount
  unsigned shardCount = 1;
  bool skipDone = false;  // a GIF whose folder already holds this split is not split again
  FramePlan framePlan;    // which frames, under which names
  SplitOrder order = SplitOrder::FirstToLast;
};

// What a batch process does with its list of GIFs: the GIFs of its shard to split (with one
// destination each when mirrored, else `destinations` is empty and all go to the output folder),
// and the entries of those it settles without splitting (already split, outside the mirror base).
struct BatchPlan {
  std::string outputDir;
  BatchOptions options;
  std::vector<std::string> gifPaths;
  std::vector<std::string> destinations;
  // Per GIF: its Split-<name> is also the name of a folder the mirror makes for GIFs of the list
  // (an input folder called Split-<name> beside it), so the GIF goes to "(2)" in any order.
  std::vector<bool> firstNamesTaken;
  std::vector<ManifestEntry> settled;

  // The run that splits the planned GIFs with the plan's options, a GIF per worker at once;
  // the lists move into it.
  SplitRun start(EncoderPool& pool) &&;
};

// With skipDone, a GIF is done when its folder's record names its bytes and lists exactly the
// frames `options.framePlan` picks, under the names it gives them.
BatchPlan planBatch(const std::vector<std::string>& gifPaths,
                    const std::string& outputDir,
                    BatchOptions options);

}  // namespace tindrel
