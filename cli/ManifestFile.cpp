#include "ManifestFile.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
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
  // Read as well, to see whether the last line is whole; only written when it may not be read,
  // or when it is no file (a FIFO is opened for its reader, as any writer opens it).
  struct stat info;
  const bool regular = ::stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode);
  fd_ = regular ? ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0666) : -1;
  if (fd_ < 0 && (!regular || errno == EACCES))
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  path_ = path;
  if (fd_ < 0)
    return notWritable(errno);
  // A reader that stops reading must not hold the writer in write() where no signal reaches it
  // (handlers restart it): waits happen in poll(), which a signal ends.
  if (::fstat(fd_, &info) == 0 && !S_ISREG(info.st_mode))
    (void)::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
  return Result::success();
}

Result ManifestFile::append(const ManifestEntry& entry) {
  if (fd_ < 0)
    return Result::success();
  std::string line = entry.jsonLine();
  // The lock also covers file systems where O_APPEND alone does not keep lines whole.
  while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
  }
  // A line torn by an older run or a crash must not swallow this one: start on a line of its own.
  const off_t end = ::lseek(fd_, 0, SEEK_END);
  char last = '\n';
  if (end > 0 && ::pread(fd_, &last, 1, end - 1) == 1 && last != '\n')
    line.insert(line.begin(), '\n');
  std::size_t done = 0;
  int error = 0;
  bool stopped = false;
  while (done < line.size()) {
    const ssize_t wrote = ::write(fd_, line.data() + done, line.size() - done);
    if (wrote < 0 && errno == EINTR)
      continue;
    if (wrote < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (stopping_ && stopping_()) {
        stopped = true;
        break;
      }
      pollfd room{fd_, POLLOUT, 0};
      (void)::poll(&room, 1, -1);  // ends when there is room, or at a signal
      continue;
    }
    if (wrote <= 0) {
      error = wrote < 0 ? errno : ENOSPC;
      break;
    }
    done += std::size_t(wrote);
  }
  // A line is whole or not there: what a full disk let through is taken back.
  if (error && done > 0 && end >= 0) {
    // Nothing more to do when even that fails; the result is read so that no build warns.
    [[maybe_unused]] const int cut = ::ftruncate(fd_, end);
  }
  ::flock(fd_, LOCK_UN);
  if (stopped)
    return Result::failure(ErrorKind::Cancelled, "stopped before this line could be written");
  return error ? notWritable(error) : Result::success();
}

}  // namespace tindrel::cli
