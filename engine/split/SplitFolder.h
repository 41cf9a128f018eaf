#pragma once

#include <functional>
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
// another GIF's frames, frames nobody vouches for, a link — is left alone. The marker, a file in
// the folder locked with flock() for as long as the claim lives, keeps two processes out of one
// folder; it names the source, so a second process splitting the same GIF waits for the first and
// then re-splits its folder in place instead of making a copy; `stopWaiting`, asked every few
// milliseconds meanwhile, ends that wait (Cancelled). Once held, the folder is cleared of
// what this split must not inherit: the old record (so an interrupted re-split is never taken for
// a complete one), frames past the last one under the split's names (only files those names would
// give), and temporary files of a killed run (only a holder writes into the folder, so none of
// them belongs to a running split). `source` names the GIF (its frames are not looked at); the
// split writes `frameCount` frames.
//
// Everything is done relative to descriptors of the destination and of the folders in it, opened
// without following links: a folder renamed, or a link put in its place, while a split runs (a
// shared destination lets any user do that) is never followed.
class SplitFolder {
 public:
  static Result claim(const std::string& destination,
                      const std::string& gifFileName,
                      const FramesRecord& source,
                      std::size_t frameCount,
                      const FrameNameTemplate& names,
                      std::optional<SplitFolder>& out,
                      int firstCopy = 1,
                      const std::function<bool()>& stopWaiting = {});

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
  // hidden folder beside it (".tindrel-new-<random>", made anew and only by us), so that a
  // stopped re-split never costs the complete one. Shown in reports; the files are written in
  // writeFolder(), the folder opened.
  const std::string& writePath() const { return writePath_; }
  int writeFolder() const { return beside_.valid() ? beside_.get() : folder_.get(); }
  // Every frame is written: the record goes in, as the folder's last file; a split written
  // beside then takes the old one's place (see swapIn) and the old one goes.
  Result complete(const FramesRecord& head, const FramesRecordList& frames);
  // The source turned out to hold only `frameCount` frames (a damaged one found while writing):
  // frames past them under the split's names go, as the claim would have cleared them.
  void endAt(std::size_t frameCount);

  static constexpr const char* kMarkerName = ".tindrel-split";

  // For tests: where renameat2(RENAME_EXCHANGE) is refused (some FUSE, network and older file
  // systems), and a kill after each step of taking the old split's place.
  struct TestSeam {
    bool refuseExchange = false;
    int exitAfterStep = 0;  // 0: none; the process ends with _exit(kSeamExit) after that step
  };
  static TestSeam testSeam;
  static constexpr int kSeamExit = 86;

 private:
  SplitFolder(FileDescriptor destination,
              std::string name,
              std::string path,
              FileDescriptor folder,
              FileDescriptor marker,
              FrameNameTemplate names);
  Result makeBeside(const std::string& identity, std::size_t frameCount);
  Result recordInMarker(const FramesRecord& head, const FramesRecordList& frames);
  Result swapIn();
  Result moveIn();

  FileDescriptor destination_;
  std::string name_;  // the folder's name in the destination
  std::string path_;
  std::string writePath_;
  FileDescriptor folder_;  // path_ opened
  FileDescriptor marker_;
  std::string besideName_;
  FileDescriptor beside_;        // the hidden folder, when the split is written beside
  FileDescriptor besideMarker_;  // its marker, locked: what the folder holds once swapped in
  FrameNameTemplate names_;
  std::size_t frameCount_ = 0;
  bool complete_ = false;
  bool swapped_ = false;
  bool markerIsRecord_ = false;  // renamed frames.json: no marker of ours is left to remove
};

}  // namespace tindrel
