#include "engine/io/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <system_error>
#include <thread>

namespace tindrel {
namespace {

Result failure(const std::string& path, int error) {
  // generic_category().message is thread-safe where strerror is not.
  return Result::failure(ErrorKind::WriteFailed,
                         "cannot write " + path + ": " + std::generic_category().message(error));
}

// The folder part of `path` with its trailing slash, "" for a bare file name.
std::string folderPrefix(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string randomName() {
  thread_local std::mt19937_64 engine(
      std::random_device{}() ^ std::hash<std::thread::id>{}(std::this_thread::get_id()) ^
      std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()));
  char name[40];
  std::snprintf(name, sizeof name, ".tindrel-%016llx.tmp",
                static_cast<unsigned long long>(engine()));
  return name;
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0)
      ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Closes now and reports the outcome: a delayed write error can show up only here.
  bool close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// Removes the temporary file unless it was renamed into place.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::string path) : path_(std::move(path)) {}
  ~TemporaryFile() {
    if (!path_.empty())
      ::unlink(path_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  const std::string& path() const { return path_; }
  void renamed() { path_.clear(); }

 private:
  std::string path_;
};

// Creates a new file that did not exist before (O_EXCL), like mkstemp, but with the mode of an
// ordinary new file: the kernel applies the umask, which a thread cannot read safely.
int createUniqueFile(const std::string& prefix, std::string* createdPath) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = prefix + randomName();
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      *createdPath = std::move(candidate);
      return fd;
    }
    if (errno != EEXIST && errno != EINTR)
      return -1;
  }
  errno = EEXIST;
  return -1;
}

bool writeAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, std::min<std::size_t>(size, 1u << 30));
    if (written < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    if (written == 0) {  // no progress and no error: give up rather than spin
      errno = EIO;
      return false;
    }
    data += written;
    size -= std::size_t(written);
  }
  return true;
}

bool syncFolder(const std::string& prefix) {
  FileDescriptor folder(
      ::open(prefix.empty() ? "." : prefix.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return folder.valid() && ::fsync(folder.get()) == 0;
}

}  // namespace

Result writeFileAtomically(const std::string& path,
                           const std::uint8_t* data,
                           std::size_t size,
                           FileSync sync) {
  const std::string prefix = folderPrefix(path);
  std::string temporaryPath;
  FileDescriptor file(createUniqueFile(prefix, &temporaryPath));
  if (!file.valid())
    return failure(path, errno);
  TemporaryFile temporary(std::move(temporaryPath));

  if (!writeAll(file.get(), data, size))
    return failure(path, errno);
  if (sync == FileSync::BeforeRename && ::fsync(file.get()) != 0)
    return failure(path, errno);
  if (!file.close())
    return failure(path, errno);
  // rename() replaces a symbolic link itself and refuses to replace a directory.
  if (::rename(temporary.path().c_str(), path.c_str()) != 0)
    return failure(path, errno);
  temporary.renamed();
  if (sync == FileSync::BeforeRename && !syncFolder(prefix))
    return failure(path, errno);
  return Result::success();
}

}  // namespace tindrel
