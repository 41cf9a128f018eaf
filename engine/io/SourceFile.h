#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/io/FileDescriptor.h"
#include "tindrel/Result.h"

namespace tindrel {

// The bytes of an opened file, read where they are needed instead of held: an open descriptor
// read with pread (no shared position, so several threads may read at once), or bytes handed
// over in memory. Not mapped: a file cut while mapped would kill the process on the next touch.
// A read that finds the file shorter than it was, or fails, is noted for good (failure()):
// whatever was made from the bytes since is not to be trusted.
class SourceFile {
 public:
  // Opens a regular file of at most `maxBytes`; failures as readWholeFile() gives them. A file
  // that is not empty and does not start with `signature` is refused (NotAnImage).
  static Result open(const std::string& path,
                     std::uint64_t maxBytes,
                     const std::string& signature,
                     std::unique_ptr<SourceFile>& out);
  explicit SourceFile(std::vector<std::uint8_t> bytes);

  std::uint64_t size() const { return size_; }

  // Copies [offset, offset + length) to `out`; false when the file no longer holds those bytes
  // or cannot be read (then failure() says why).
  bool read(std::uint64_t offset, std::uint8_t* out, std::size_t length) const;

  bool failed() const { return failed_.load(std::memory_order_acquire); }
  // Ok while every read found the file as it was when opened.
  Result failure() const;
  // failure(), or a change of the bytes no read has met yet: the file's size, modification time,
  // inode or device moved. Metadata alone (chmod, touch -a, a link, a rename or unlink of the
  // open file, an xattr) is no change: an unlinked file that is open is still read. The change
  // time moves with all of those and with a rewrite whose modification time was put back, so
  // when it moved the file is hashed again and compared with its hash from sha256() or from
  // the first check (which hashes the file when nothing did yet).
  Result checkUnchanged() const;

  // SHA-256 of the whole file (64 lowercase hex digits), read a piece at a time; the first one
  // is kept for checkUnchanged().
  Result sha256(std::string& hex) const;

 private:
  SourceFile() = default;
  void fail(ErrorKind kind, std::string reason) const;
  bool hashWhole(std::string& hex) const;

  FileDescriptor fd_;
  std::vector<std::uint8_t> bytes_;  // when given in memory
  std::uint64_t size_ = 0;
  struct timespec modified_ {};
  mutable struct timespec changed_ {};  // as last found unchanged
  ino_t inode_ = 0;
  dev_t device_ = 0;
  mutable std::string firstHash_;  // of the whole file, once sha256() ran
  mutable std::atomic<bool> failed_{false};
  mutable std::mutex failureMutex_;
  mutable Result failure_;
};

// The reason given when a file open for reading was cut or rewritten.
constexpr const char* kSourceChanged = "the file changed while it was being read";

}  // namespace tindrel
