/*
 * Turns errno values into readable failures and loads a whole file into memory, leaving the
 * opening, size limit and signature check to SourceFile and sizing the buffer from what it
 * reports.
 */
#include "engine/io/FileBytes.h"

#include <cerrno>
#include <memory>
#include <system_error>

#include "engine/io/SourceFile.h"

namespace tindrel {

Result fileOpenFailure(int error) {
  switch (error) {
    case ENOENT:
    // ENOTDIR means a parent in the path is not a folder, so nothing can exist there.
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
    // Drops the bytes of a partial read, so a failure hands back an empty vector.
    out.clear();
    return file->failure();
  }
  return Result::success();
}

}  // namespace tindrel
