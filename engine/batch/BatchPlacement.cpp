#include "tindrel/BatchPlacement.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <system_error>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/hash/Fnv1a.h"
#include "engine/input/OpenAnimation.h"
#include "engine/record/FramesRecord.h"
#include "engine/record/RecordReading.h"
#include "engine/record/SplitDescription.h"
#include "tindrel/BatchPlan.h"
#include "tindrel/OutputNamer.h"

namespace tindrel {
namespace {

namespace fs = std::filesystem;

// `path` made absolute against `cwd` (the process's working folder), with . and .. taken out.
fs::path normalAbsolute(const std::string& path, const fs::path& cwd) {
  const fs::path given(path);
  return (given.is_absolute() ? given : cwd / given).lexically_normal();
}

// mirrorGif for a GIF and a mirror folder already absolute and normal.
Result mirrorFrom(const fs::path& gif,
                  const fs::path& base,
                  const std::string& mirrorBase,
                  const std::string& outputDir,
                  MirroredGif* out) {
  const fs::path relative = gif.lexically_relative(base);
  if (relative.empty() || *relative.begin() == ".." || relative == "." || !relative.has_filename())
    return Result::failure(ErrorKind::Missing, "not under the mirror folder " + mirrorBase);
  out->relativePath = relative.generic_string();
  out->destination = outputDir;
  const fs::path dirs = relative.parent_path();
  if (!dirs.empty())
    out->destination = OutputNamer::join(outputDir, dirs.generic_string());
  out->folder = OutputNamer::join(out->destination, "Split-" + relative.filename().string());
  return Result::success();
}

// The number of frames in `folder` when its record names the GIF's bytes (size, then SHA-256)
// and lists the frames `plan` asks for now, under the names it gives them: a split of other
// frames, under other names, or to other files (format, duplicates, sheet), is not this one done.
std::optional<std::size_t> framesSplitFrom(const std::string& folder,
                                           const std::string& gifPath,
                                           const FramePlan& plan) {
  std::error_code error;
  const std::uintmax_t bytes = fs::file_size(gifPath, error);
  if (error)
    return std::nullopt;
  const std::optional<FramesRecord> record =
      readFramesRecord(folder, nullptr, recordBytesForSource(bytes));
  if (!record || bytes != record->sourceBytes)
    return std::nullopt;
  FramesRecord asked;
  describeOutputs(plan, &asked);
  if (!sameOutputs(*record, asked))
    return std::nullopt;
  // Opened by its content, as a split opens it: a GIF, an APNG or a WebP.
  ImageFile file;
  (void)openImageFile(gifPath, file);
  if (file.frameCount() == 0)
    return std::nullopt;
  const FramesRecord source = describeSource(file, OutputNamer::fileNameOf(gifPath));
  if (source.sourceSha256.empty() || !record->sameSourceAs(source) || !file.sourceState())
    return std::nullopt;
  const FrameOrder wanted = plan.frames.pick(file.frameCount());
  if (wanted.size() != record->frames.size())
    return std::nullopt;
  // A split with --duplicates merge or once names an earlier frame's file for a repeated picture.
  std::unordered_set<std::string> ownFiles;
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    const FramesRecordFrame& listed = record->frames[i];
    if (listed.index != wanted[i])
      return std::nullopt;
    // With --sheet only a frame's file is its sheet page; the sheet's frame names are compared.
    if (plan.sheet.wanted && plan.sheet.only)
      continue;
    if (listed.file == plan.names.nameOf(wanted[i])) {
      if (plan.duplicates != Duplicates::Keep)
        ownFiles.insert(listed.file);
    } else if (plan.duplicates == Duplicates::Keep || !ownFiles.count(listed.file)) {
      return std::nullopt;
    }
  }
  return record->frames.size();
}

// A GIF's folder is Split-<name> in its destination, or a numbered one beside it (see
// SplitFolder).
std::optional<ManifestEntry> doneEntry(const std::string& gifPath,
                                       const std::string& destination,
                                       const FramePlan& plan) {
  const std::string base =
      OutputNamer::join(destination, "Split-" + OutputNamer::fileNameOf(gifPath));
  std::error_code error;
  for (int copy = 1;; ++copy) {
    const std::string candidate = copy == 1 ? base : base + " (" + std::to_string(copy) + ")";
    if (const auto frames = framesSplitFrom(candidate, gifPath, plan)) {
      ManifestEntry entry = skippedEntry(gifPath, candidate);
      entry.frames = *frames;
      return entry;
    }
    if (!fs::exists(candidate, error))
      return std::nullopt;
  }
}

}  // namespace

Result mirrorGif(const std::string& gifPath,
                 const std::string& mirrorBase,
                 const std::string& outputDir,
                 MirroredGif* out) {
  std::error_code error;
  const fs::path cwd = fs::current_path(error);
  if (error)
    return Result::failure(ErrorKind::Missing, "not under the mirror folder " + mirrorBase);
  return mirrorFrom(normalAbsolute(gifPath, cwd), normalAbsolute(mirrorBase, cwd), mirrorBase,
                    outputDir, out);
}

std::uint64_t shardHash(const std::string& key) {
  return fnv1a64(key);
}

unsigned shardOf(const std::string& key, unsigned shardCount) {
  return unsigned(shardHash(key) % shardCount);
}

BatchPlan planBatch(const std::vector<std::string>& gifPaths,
                    const std::string& outputDir,
                    BatchOptions options) {
  BatchPlan plan;
  const FramePlan& framePlan = options.framePlan;
  // Every folder the mirror makes for the list, relative to the output: the whole list, not the
  // shard, so that every process decides alike.
  // Each GIF's place in the mirror, worked out once (the working folder asked once, not per GIF).
  std::set<std::string> mirroredFolders;
  std::vector<MirroredGif> mirroredGifs;
  std::vector<Result> placements;
  if (options.mirrorBase) {
    std::error_code error;
    const fs::path cwd = fs::current_path(error);
    const fs::path base = normalAbsolute(*options.mirrorBase, cwd);
    mirroredGifs.resize(gifPaths.size());
    placements.reserve(gifPaths.size());
    for (std::size_t i = 0; i < gifPaths.size(); ++i) {
      placements.push_back(
          error ? Result::failure(ErrorKind::Missing,
                                  "not under the mirror folder " + *options.mirrorBase)
                : mirrorFrom(normalAbsolute(gifPaths[i], cwd), base, *options.mirrorBase, outputDir,
                             &mirroredGifs[i]));
      if (!placements.back())
        continue;
      for (fs::path dirs = fs::path(mirroredGifs[i].relativePath).parent_path(); !dirs.empty();
           dirs = dirs.parent_path())
        mirroredFolders.insert(dirs.generic_string());
    }
  }
  for (std::size_t i = 0; i < gifPaths.size(); ++i) {
    const std::string& path = gifPaths[i];
    MirroredGif mirrored;
    std::string key = path;
    if (options.mirrorBase) {
      mirrored = std::move(mirroredGifs[i]);
      const Result& placed = placements[i];
      if (!placed) {
        // Every shard sees it; one reports it.
        if (shardOf(path, options.shardCount) == options.shard)
          plan.settled.push_back(failedEntry(path, placed.reason()));
        continue;
      }
      key = mirrored.relativePath;
    }
    if (shardOf(key, options.shardCount) != options.shard)
      continue;
    if (options.skipDone) {
      if (auto done =
              doneEntry(path, options.mirrorBase ? mirrored.destination : outputDir, framePlan)) {
        plan.settled.push_back(std::move(*done));
        continue;
      }
    }
    plan.gifPaths.push_back(path);
    if (options.mirrorBase) {
      plan.destinations.push_back(mirrored.destination);
      const fs::path relative(mirrored.relativePath);
      const fs::path ownFolder = relative.parent_path() / ("Split-" + relative.filename().string());
      plan.firstNamesTaken.push_back(mirroredFolders.count(ownFolder.generic_string()) > 0);
    }
  }
  plan.outputDir = outputDir;
  plan.options = std::move(options);
  return plan;
}

}  // namespace tindrel
