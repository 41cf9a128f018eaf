#pragma once

#include <string>

#include "tindrel/Engine.h"

namespace tindrel::cli {

// The --manifest file, appended to by any number of processes at once: each entry goes out in
// one write() of its whole line, under an exclusive lock, to a file opened for appending. A line
// the disk takes only in part is cut off again, so every line is whole or absent; append() then
// fails, and a lost line is an error of the run.
class ManifestFile {
 public:
  ManifestFile() = default;  // no manifest: append() does nothing
  ~ManifestFile();
  ManifestFile(const ManifestFile&) = delete;
  ManifestFile& operator=(const ManifestFile&) = delete;

  Result open(const std::string& path);
  Result append(const ManifestEntry& entry);
  // A manifest that is a FIFO or socket may not be read for ever: while append() waits for room,
  // `stopping` returning true (a stop signal came) gives the line up, so that the stop is not
  // kept waiting. The wait itself ends at each signal.
  void giveUpWhen(bool (*stopping)()) { stopping_ = stopping; }

 private:
  int fd_ = -1;
  std::string path_;
  bool (*stopping_)() = nullptr;
};

}  // namespace tindrel::cli
