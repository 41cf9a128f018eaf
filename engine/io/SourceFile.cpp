/*
 * Serves the bytes of one source, from an open descriptor or from memory, and tells whether that
 * source changed meanwhile. open() records the size, times, inode and device that checkUnchanged()
 * compares later, with a kept hash to tell a rewrite from a mere metadata change. The first
 * failure is stored under failureMutex_ and stays; failed_ lets readers see that there is one
 * without the lock. Since that mutex is not recursive, code holding it must not call read(),
 * fail() or failure().
 */
#include "engine/io/SourceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "engine/hash/Sha256.h"
#include "engine/io/FileBytes.h"
#include "engine/io/SystemCalls.h"

namespace tindrel {
namespace {

constexpr std::size_t kHashPiece = std::size_t(64) << 10;

bool sameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

// bytes_ is declared before size_, so it is filled before its size is taken; fd_ stays empty,
// which marks a source in memory.
SourceFile::SourceFile(std::vector<std::uint8_t> bytes)
    : bytes_(std::move(bytes)), size_(bytes_.size()) {}

Result SourceFile::open(const std::string& path,
                        std::uint64_t maxBytes,
                        const std::string& signature,
                        std::unique_ptr<SourceFile>& out) {
  out.reset();
  if (path.empty())
    return Result::failure(ErrorKind::Missing, "file not found");
  // Look before opening: opening a pipe would wait for a writer.
  struct stat info;
  if (::stat(path.c_str(), &info) != 0)
    return fileOpenFailure(errno);
  if (S_ISDIR(info.st_mode))
    return fileOpenFailure(EISDIR);
  if (!S_ISREG(info.st_mode))
    return Result::failure(ErrorKind::Unreadable, "not a regular file");
  std::unique_ptr<SourceFile> file(new SourceFile());
  // O_NOCTTY keeps a terminal put at this path since the stat from becoming the process's
  // controlling terminal.
  file->fd_ = FileDescriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  if (!file->fd_.valid())
    return fileOpenFailure(errno);
  // What was opened, not what the path named a moment before.
  if (::fstat(file->fd_.get(), &info) != 0)
    return fileOpenFailure(errno);
  if (!S_ISREG(info.st_mode))
    return Result::failure(ErrorKind::Unreadable, "not a regular file");
  if (std::uint64_t(info.st_size) > maxBytes)
    return Result::failure(ErrorKind::TooLarge, "file too large");
  file->size_ = std::uint64_t(info.st_size);
  file->modified_ = info.st_mtim;
  file->changed_ = info.st_ctim;
  file->inode_ = info.st_ino;
  file->device_ = info.st_dev;
  // An empty file gives head 0, so nothing is read or compared and it passes whatever the
  // signature.
  const std::size_t head = std::size_t(std::min<std::uint64_t>(signature.size(), file->size_));
  std::vector<std::uint8_t> start(head);
  if (head > 0 && !file->read(0, start.data(), head))
    return file->failure();
  if (!std::equal(start.begin(), start.end(), signature.begin()))
    return Result::failure(ErrorKind::NotAnImage, "wrong signature");
  out = std::move(file);
  return Result::success();
}

void SourceFile::fail(ErrorKind kind, std::string reason) const {
  std::lock_guard<std::mutex> lock(failureMutex_);
  // A Result is true on success, so only the first failure is stored and later ones leave its
  // reason alone.
  if (failure_)
    failure_ = Result::failure(kind, std::move(reason));
  failed_.store(true, std::memory_order_release);
}

bool SourceFile::read(std::uint64_t offset, std::uint8_t* out, std::size_t length) const {
  // Written without offset + length, which could wrap: with size_ 100, offset 90 and length 20,
  // the test is 20 > 10 and the read fails.
  if (offset > size_ || length > size_ - offset) {
    fail(ErrorKind::Unreadable, kSourceChanged);
    return false;
  }
  if (!fd_.valid()) {
    std::memcpy(out, bytes_.data() + offset, length);
    return true;
  }
  if (moveAll(length, [&](std::size_t done) {
        return ::pread(fd_.get(), out + done, length - done, off_t(offset + done));
      }) == length)
    return true;
  if (errno != 0)
    fail(ErrorKind::Unreadable, "read error: " + std::generic_category().message(errno));
  else
    fail(ErrorKind::Unreadable, kSourceChanged);  // cut short since it was opened
  return false;
}

Result SourceFile::failure() const {
  if (!failed())
    return Result::success();
  std::lock_guard<std::mutex> lock(failureMutex_);
  return failure_;
}

Result SourceFile::checkUnchanged() const {
  if (!fd_.valid() || failed())
    return failure();
  struct stat info;
  if (::fstat(fd_.get(), &info) != 0) {
    fail(ErrorKind::Unreadable, "read error: " + std::generic_category().message(errno));
    return failure();
  }
  if (std::uint64_t(info.st_size) != size_ || !sameTime(info.st_mtim, modified_) ||
      info.st_ino != inode_ || info.st_dev != device_) {
    fail(ErrorKind::Unreadable, kSourceChanged);
    return failure();
  }
  std::string before;
  bool sameChangeTime = false;
  {
    std::lock_guard<std::mutex> lock(failureMutex_);
    sameChangeTime = sameTime(info.st_ctim, changed_);
    // Copied under the lock and used after it: hashing calls read(), whose fail() takes the same
    // mutex.
    before = firstHash_;
  }
  std::string now;
  if (sameChangeTime) {
    // What a later check compares with, when nothing hashed the file yet.
    if (before.empty() && hashWhole(now)) {
      std::lock_guard<std::mutex> lock(failureMutex_);
      if (firstHash_.empty())
        firstHash_ = now;
    }
    return failure();
  }
  // A failed read while hashing has already stored its own reason, which this fail() does not
  // replace.
  if (!before.empty() && (!hashWhole(now) || now != before)) {
    fail(ErrorKind::Unreadable, kSourceChanged);
    return failure();
  }
  // The new change time becomes the one to compare with, so the same metadata change does not cost
  // another hash.
  std::lock_guard<std::mutex> lock(failureMutex_);
  changed_ = info.st_ctim;
  return Result::success();
}

bool SourceFile::hashWhole(std::string& hex) const {
  hex.clear();
  Sha256 hash;
  // An empty source gives an empty piece and the loop does not run; 150000 bytes go as 65536,
  // 65536 and 18928.
  std::vector<std::uint8_t> piece(std::size_t(std::min<std::uint64_t>(size_, kHashPiece)));
  for (std::uint64_t at = 0; at < size_;) {
    const std::size_t n = std::size_t(std::min<std::uint64_t>(piece.size(), size_ - at));
    if (!read(at, piece.data(), n))
      return false;
    hash.update(piece.data(), n);
    at += n;
  }
  hex = Sha256::hex(hash.finish());
  return true;
}

Result SourceFile::sha256(std::string& hex) const {
  if (!hashWhole(hex))
    return failure();
  std::lock_guard<std::mutex> lock(failureMutex_);
  if (firstHash_.empty())
    firstHash_ = hex;
  return Result::success();
}

}  // namespace tindrel
