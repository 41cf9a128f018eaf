#include "engine/io/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <functional>
#include <string>

#include "engine/io/FileDescriptor.h"
#include "engine/io/SystemCalls.h"
#include "engine/io/UniqueFile.h"

namespace tindrel {
namespace {

// The folder part of `path` with its trailing slash, "" for a bare file name.
std::string folderPrefix(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Removes the temporary file unless it was renamed into place.
class TemporaryFile {
 public:
  TemporaryFile(int folder, std::string name) : folder_(folder), name_(std::move(name)) {}
  ~TemporaryFile() {
    if (!name_.empty())
      ::unlinkat(folder_, name_.c_str(), 0);
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  const std::string& name() const { return name_; }
  void renamed() { name_.clear(); }

 private:
  int folder_;
  std::string name_;
};

bool writeAll(int fd, const std::uint8_t* data, std::size_t size) {
  const std::size_t written = moveAll(size, [&](std::size_t done) {
    return ::write(fd, data + done, std::min<std::size_t>(size - done, 1u << 30));
  });
  if (written == size)
    return true;
  if (errno == 0)
    errno = EIO;  // no progress and no error: give up rather than spin
  return false;
}

// Names relative to the opened folder: the temporary file's path is then never longer than the
// target's, however deep the folder lies.
FileDescriptor openFolderOf(const std::string& path, std::string* name) {
  const std::string prefix = folderPrefix(path);
  *name = path.substr(prefix.size());
  return FileDescriptor(
      ::open(prefix.empty() ? "." : prefix.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

// Writes the content through `writeBody`, which reports whether every write succeeded.
Result writeAtomicallyIn(int folder,
                         const std::string& name,
                         FileSync sync,
                         const std::function<bool(int fd)>& writeBody) {
  std::string temporaryName;
  FileDescriptor file(createUniqueFile(folder, O_WRONLY, &temporaryName));
  if (!file.valid())
    return writeFailure(errno);
  TemporaryFile temporary(folder, std::move(temporaryName));

  if (!writeBody(file.get()))
    return writeFailure(errno);
  if (sync == FileSync::BeforeRename && ::fsync(file.get()) != 0)
    return writeFailure(errno);
  if (!file.close())
    return writeFailure(errno);
  // rename() replaces a symbolic link itself and refuses to replace a directory.
  if (::renameat(folder, temporary.name().c_str(), folder, name.c_str()) != 0)
    return writeFailure(errno);
  temporary.renamed();
  if (sync == FileSync::BeforeRename && ::fsync(folder) != 0)
    return writeFailure(errno);
  return Result::success();
}

bool writePieces(int fd, const ContentPieces& next) {
  std::string piece;
  for (bool more = true; more;) {
    piece.clear();
    more = next(piece);
    if (!writeAll(fd, reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size()))
      return false;
  }
  return true;
}

// The kernel's /proc may be missing (a chroot, a container without it): then every write names
// a temporary file again.
std::atomic<bool> linkingAnonymousFiles{true};

enum class Linked { Done, Exists, Unsupported };

// A file with no name in the folder (O_TMPFILE), written whole and only then linked under its
// name: a killed writer leaves nothing, as with a temporary file, without the temporary name's
// entry and the rename, which were most of the cost of saving a small frame (bench/README.md,
// "Every kind against FFmpeg and ImageMagick"). A target that exists is the caller's to replace.
Linked writeAnonymousThenLink(int folder,
                              const std::string& name,
                              const std::uint8_t* data,
                              std::size_t size,
                              FileSync sync,
                              Result* failure) {
  FileDescriptor file(::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
  if (!file.valid())
    return Linked::Unsupported;  // older kernels and some file systems: EOPNOTSUPP, EISDIR
  if (!writeAll(file.get(), data, size) ||
      (sync == FileSync::BeforeRename && ::fsync(file.get()) != 0)) {
    *failure = writeFailure(errno);
    return Linked::Done;
  }
  const std::string self = "/proc/self/fd/" + std::to_string(file.get());
  if (::linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
    if (errno == EEXIST)
      return Linked::Exists;
    if (errno == ENOENT || errno == EPERM || errno == EOPNOTSUPP) {
      linkingAnonymousFiles = false;
      return Linked::Unsupported;
    }
    *failure = writeFailure(errno);
    return Linked::Done;
  }
  if (!file.close() || (sync == FileSync::BeforeRename && ::fsync(folder) != 0))
    *failure = writeFailure(errno);
  return Linked::Done;
}

}  // namespace

Result writeFileAtomicallyIn(int folder,
                             const std::string& name,
                             const std::uint8_t* data,
                             std::size_t size,
                             FileSync sync) {
  if (linkingAnonymousFiles) {
    Result result = Result::success();
    if (writeAnonymousThenLink(folder, name, data, size, sync, &result) == Linked::Done)
      return result;
  }
  return writeAtomicallyIn(folder, name, sync, [&](int fd) { return writeAll(fd, data, size); });
}

Result writeFileAtomically(const std::string& path,
                           const std::uint8_t* data,
                           std::size_t size,
                           FileSync sync) {
  std::string name;
  const FileDescriptor folder = openFolderOf(path, &name);
  if (!folder.valid())
    return writeFailure(errno);
  return writeFileAtomicallyIn(folder.get(), name, data, size, sync);
}

Result writeFileAtomicallyIn(int folder,
                             const std::string& name,
                             const ContentPieces& next,
                             FileSync sync) {
  return writeAtomicallyIn(folder, name, sync, [&](int fd) { return writePieces(fd, next); });
}

Result writeFileAtomically(const std::string& path, const ContentPieces& next, FileSync sync) {
  std::string name;
  const FileDescriptor folder = openFolderOf(path, &name);
  if (!folder.valid())
    return writeFailure(errno);
  return writeFileAtomicallyIn(folder.get(), name, next, sync);
}

}  // namespace tindrel
