#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/io/FileDescriptor.h"
#include "tindrel/Result.h"

namespace tindrel {

// Bytes set aside on disk while they wait: a file in `folder` that is unlinked as soon as it is
// made, so nothing is left behind however the process ends. It is made on the first append.
// Failures are WriteFailed with the system's error text as the reason.
class ScratchFile {
 public:
  explicit ScratchFile(std::string folder) : folder_(std::move(folder)) {}
  // Made in this opened folder (it outlives the file) instead of the one named.
  void makeIn(int folder) { folderFd_ = folder; }

  // Adds `size` bytes at the end; `offset` receives where they start.
  Result append(const std::uint8_t* data, std::size_t size, std::uint64_t* offset);
  // Writes `size` bytes over appended ones from `offset` on (within what was appended).
  Result overwrite(std::uint64_t offset, const std::uint8_t* data, std::size_t size);
  Result read(std::uint64_t offset, std::uint8_t* data, std::size_t size) const;
  // Gives back the space from `end` on: later appends start there.
  void shrinkTo(std::uint64_t end);

 private:
  Result writeAt(std::uint64_t offset, const std::uint8_t* data, std::size_t size);

  std::string folder_;
  int folderFd_ = -1;
  FileDescriptor file_;
  std::uint64_t end_ = 0;
};

}  // namespace tindrel
