/*
 * Decides which GIFs of a batch this shard splits and into which folders. planBatch takes the
 * paths in order: with a mirror base, mirrorGif first works out the folder and the relative path,
 * then shardOf tells whether the path belongs to this shard. Paths to split go on the plan's
 * lists; those that need no more work go to its settled entries.
 */
#include "engine/split/BatchPlacement.h"

#include <filesystem>
#include <system_error>

#include "engine/split/OutputNamer.h"

namespace tindrel {
namespace {

namespace fs = std::filesystem;

fs::path normalAbsolute(const std::string& path, std::error_code& error) {
  return fs::absolute(path, error).lexically_normal();
}

}  // namespace

Result mirrorGif(const std::string& gifPath,
                 const std::string& mirrorBase,
                 const std::string& outputDir,
                 MirroredGif* out) {
  std::error_code error;
  const fs::path gif = normalAbsolute(gifPath, error);
  const fs::path base = normalAbsolute(mirrorBase, error);
  // With base /in and GIF /in/a/b.gif this is a/b.gif, and outputDir /out leads to
  // /out/a/Split-b.gif. A first part of ".." means the GIF lies outside the base, "." that it is
  // the base itself.
  const fs::path relative = gif.lexically_relative(base);
  if (error || relative.empty() || *relative.begin() == ".." || relative == "." ||
      !relative.has_filename())
    return Result::failure(ErrorKind::Missing, "not under the mirror folder " + mirrorBase);
  out->relativePath = relative.generic_string();
  std::string folder = outputDir;
  const fs::path dirs = relative.parent_path();
  if (!dirs.empty())
    folder = OutputNamer::join(folder, dirs.generic_string());
  out->folder = OutputNamer::join(folder, "Split-" + relative.filename().string());
  return Result::success();
}

// Until the split folders carry a record of their source nothing counts as already split.
bool isSplitOf(const std::string&, const std::string&) {
  return false;
}

std::uint64_t shardHash(const std::string& key) {
  std::uint64_t hash = 14695981039346656037ULL;
  // Read as unsigned char, so that a byte above 127 gives the same hash where plain char is
  // signed.
  for (unsigned char byte : key) {
    hash ^= byte;
    hash *= 1099511628211ULL;
  }
  return hash;
}

// shardCount must not be 0. A hash of 10 with 4 shards gives shard 2.
unsigned shardOf(const std::string& key, unsigned shardCount) {
  return unsigned(shardHash(key) % shardCount);
}

BatchPlan planBatch(const std::vector<std::string>& gifPaths,
                    const std::string& outputDir,
                    const BatchOptions& options) {
  BatchPlan plan;
  for (const std::string& path : gifPaths) {
    MirroredGif mirrored;
    std::string key = path;
    if (options.mirrorBase) {
      const Result placed = mirrorGif(path, *options.mirrorBase, outputDir, &mirrored);
      if (!placed) {
        // Every shard sees it; one reports it.
        if (shardOf(path, options.shardCount) == options.shard)
          plan.settled.push_back(failedEntry(path, placed.reason()));
        continue;
      }
      // Keyed by the relative path, a GIF gets the same shard wherever the mirror base lies.
      key = mirrored.relativePath;
    }
    if (shardOf(key, options.shardCount) != options.shard)
      continue;
    if (options.skipDone && options.mirrorBase && isSplitOf(mirrored.folder, path)) {
      plan.settled.push_back(skippedEntry(path, mirrored.folder));
      continue;
    }
    // With a mirror base, folders[i] belongs to gifPaths[i]; without one, folders stays empty.
    plan.gifPaths.push_back(path);
    if (options.mirrorBase)
      plan.folders.push_back(mirrored.folder);
  }
  return plan;
}

}  // namespace tindrel
