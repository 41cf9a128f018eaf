#pragma once

#include <optional>
#include <string>

#include "engine/io/FileDescriptor.h"
#include "engine/record/FramesRecord.h"
#include "tindrel/FrameNameTemplate.h"
#include "tindrel/Result.h"

namespace tindrel {

// The folder one GIF is split into, held by this process while the split runs.
//
// claim() takes destination/Split-<file name> (unless `firstCopy` is 2: the name is another's),
// else "Split-<file name> (2)", "(3)", …: the first
// that is missing, empty, or holds a split of the same source: a complete one (frames.json), or
// one that was stopped, failed or killed (its marker still names the source). Anything else —
// another GIF's frames, frames nobody vouches for — is left alone. The marker, a file in the
// folder locked with flock() for as long as the claim lives, keeps two processes out of one
// folder; it names the source, so a second process splitting the same GIF waits for the first and
// then re-splits its folder in place instead of making a copy. Once held, the folder is cleared of
// what this split must not inherit: the old record (so an interrupted re-split is never taken for
// a complete one), frames past the last one under the split's names (only files those names would
// give), and temporary files of a killed run (only a holder writes into the folder, so none of
// them belongs to a running split). `source` names the GIF (its frames are not looked at); the
// split writes `frameCount` frames.
class SplitFolder {
 public:
  static Result claim(const std::string& destination,
                      const std::string& gifFileName,
                      const FramesRecord& source,
                      std::size_t frameCount,
                      const FrameNameTemplate& names,
                      std::optional<SplitFolder>& out,
                      int firstCopy = 1);

  SplitFolder(SplitFolder&&) noexcept = default;
  SplitFolder& operator=(SplitFolder&&) = delete;
  SplitFolder(const SplitFolder&) = delete;
  SplitFolder& operator=(const SplitFolder&) = delete;
  // Lets the folder go: releases the lock, and removes the marker once the split is complete. A
  // stopped or failed split leaves it naming the source, so a later split of the same GIF
  // re-splits the folder in place, as after a kill; one stopped before its first file removes
  // the folder it made; one written beside a complete split removes what it wrote.
  ~SplitFolder();

  const std::string& path() const { return path_; }
  // Where the frames go: path(), or, when path() holds a complete split of the same source, a
  // hidden folder beside it, so that a stopped re-split never costs the complete one.
  const std::string& writePath() const { return writePath_; }
  // Every frame is written: the record goes in, as the folder's last file; a split written
  // beside then swaps places with the old one (renameat2 RENAME_EXCHANGE) and the old one goes.
  Result complete(const FramesRecord& head, const FramesRecordList& frames);

  static constexpr const char* kMarkerName = ".tindrel-split";

 private:
  SplitFolder(std::string path,
              FileDescriptor folder,
              FileDescriptor marker,
              bool beside,
              FrameNameTemplate names);

  std::string path_;
  std::string writePath_;
  FileDescriptor folder_;  // path_ opened: the marker is named relative to it
  FileDescriptor marker_;
  FrameNameTemplate names_;
  bool complete_ = false;
  bool swapped_ = false;
};

}  // namespace tindrel
