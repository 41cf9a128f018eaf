/*
 * Loads whole files into memory and turns errno values into the failures a caller shows. One
 * reader works from an opened folder with its own open, fstat and read; the other leaves the
 * checks to SourceFile and reads it in one go. Both empty their output first and again after a
 * failed read, so no partial content gets out.
 */
#include "engine/io/FileBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <system_error>

#include "engine/io/FileDescriptor.h"
#include "engine/io/SourceFile.h"
#include "engine/io/SystemCalls.h"

namespace tindrel {

Result fileOpenFailure(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return Result::failure(ErrorKind::Missing, "file not found");
    case EACCES:
    case EPERM:
      return Result::failure(ErrorKind::Unreadable, "permission denied");
    case EISDIR:
      return Result::failure(ErrorKind::Unreadable, "is a folder, not a file");
    case ELOOP:
      return Result::failure(ErrorKind::Unreadable, "too many levels of symbolic links");
    default:
      return Result::failure(ErrorKind::Unreadable, std::generic_category().message(error));
  }
}

Result readWholeFileIn(int folder,
                       const std::string& name,
                       std::uint64_t maxBytes,
                       std::string* out) {
  out->clear();
  // O_NOFOLLOW makes a link at the name fail with ELOOP, and O_NONBLOCK keeps the open of a pipe
  // from waiting for a writer before S_ISREG can refuse it.
  const FileDescriptor file(
      ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat status;
  if (!file.valid())
    return fileOpenFailure(errno);
  if (::fstat(file.get(), &status) != 0)
    return fileOpenFailure(errno);
  if (!S_ISREG(status.st_mode))
    return Result::failure(ErrorKind::Unreadable, "not a plain file");
  if (std::uint64_t(status.st_size) > maxBytes)
    return Result::failure(ErrorKind::TooLarge, "file too large");
  out->resize(std::size_t(status.st_size));
  const std::size_t read = moveAll(out->size(), [&](std::size_t done) {
    return ::read(file.get(), out->data() + done, out->size() - done);
  });
  // A file cut since fstat ends the read early with errno 0, which is reported as EIO; bytes added
  // since then are left out.
  if (read != out->size()) {
    out->clear();
    return fileOpenFailure(errno != 0 ? errno : EIO);
  }
  return Result::success();
}

Result readWholeFile(const std::string& path,
                     std::vector<std::uint8_t>& out,
                     std::uint64_t maxBytes,
                     const std::string& signature) {
  out.clear();
  std::unique_ptr<SourceFile> file;
  const Result opened = SourceFile::open(path, maxBytes, signature, file);
  if (!opened)
    return opened;
  out.resize(std::size_t(file->size()));
  if (!file->read(0, out.data(), out.size())) {
    out.clear();
    return file->failure();
  }
  return Result::success();
}

}  // namespace tindrel
