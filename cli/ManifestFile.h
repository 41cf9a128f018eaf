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

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace tindrel::cli
