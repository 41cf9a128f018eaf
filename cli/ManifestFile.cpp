#include "ManifestFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tindrel::cli {
namespace {

Result notWritable(int error) {
  return Result::failure(ErrorKind::WriteFailed,
                         std::string("manifest not writable (") + std::strerror(error) + ")");
}

}  // namespace

ManifestFile::~ManifestFile() {
  if (fd_ >= 0)
    ::close(fd_);
}

Result ManifestFile::open(const std::string& path) {
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  path_ = path;
  return fd_ >= 0 ? Result::success() : notWritable(errno);
}

Result ManifestFile::append(const ManifestEntry& entry) {
  if (fd_ < 0)
    return Result::success();
  const std::string line = entry.jsonLine();
  // The lock also covers file systems where O_APPEND alone does not keep lines whole.
  while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
  }
  std::size_t done = 0;
  int error = 0;
  while (done < line.size()) {
    const ssize_t wrote = ::write(fd_, line.data() + done, line.size() - done);
    if (wrote < 0 && errno == EINTR)
      continue;
    if (wrote <= 0) {
      error = wrote < 0 ? errno : ENOSPC;
      break;
    }
    done += std::size_t(wrote);
  }
  ::flock(fd_, LOCK_UN);
  return error ? notWritable(error) : Result::success();
}

}  // namespace tindrel::cli
