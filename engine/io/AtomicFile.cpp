#include "engine/io/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>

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

Result writeAtomically(const std::string& path,
                       FileSync sync,
                       const std::function<bool(int fd)>& writeBody) {
  // Names relative to the opened folder: the temporary file's path is then never longer than
  // the target's, however deep the folder lies.
  const std::string prefix = folderPrefix(path);
  const FileDescriptor folder(
      ::open(prefix.empty() ? "." : prefix.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.valid())
    return writeFailure(errno);
  return writeAtomicallyIn(folder.get(), path.substr(prefix.size()), sync, writeBody);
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

}  // namespace

Result writeFileAtomically(const std::string& path,
                           const std::uint8_t* data,
                           std::size_t size,
                           FileSync sync) {
  return writeAtomically(path, sync, [&](int fd) { return writeAll(fd, data, size); });
}

Result writeFileAtomicallyIn(int folder,
                             const std::string& name,
                             const std::uint8_t* data,
                             std::size_t size,
                             FileSync sync) {
  return writeAtomicallyIn(folder, name, sync, [&](int fd) { return writeAll(fd, data, size); });
}

Result writeFileAtomically(const std::string& path, const ContentPieces& next, FileSync sync) {
  return writeAtomically(path, sync, [&](int fd) { return writePieces(fd, next); });
}

Result writeFileAtomicallyIn(int folder,
                             const std::string& name,
                             const ContentPieces& next,
                             FileSync sync) {
  return writeAtomicallyIn(folder, name, sync, [&](int fd) { return writePieces(fd, next); });
}

}  // namespace tindrel
