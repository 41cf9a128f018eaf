#include "engine/io/FileBytes.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace tindrel {
namespace {

// Far above any GIF worth splitting; keeps a stray disk image from filling memory.
constexpr std::uint64_t kMaxFileBytes = std::uint64_t(2) << 30;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

Result openFailure(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return Result::failure(ErrorKind::Missing, "file not found");
    case EACCES:
    case EPERM:
      return Result::failure(ErrorKind::Unreadable, "permission denied");
    case EISDIR:
      return Result::failure(ErrorKind::Unreadable, "is a folder, not a file");
    default:
      return Result::failure(ErrorKind::Unreadable, std::strerror(error));
  }
}

}  // namespace

Result readWholeFile(const std::string& path, std::vector<std::uint8_t>& out) {
  out.clear();
  if (path.empty())
    return Result::failure(ErrorKind::Missing, "file not found");
  // Look before opening: opening a pipe would wait for a writer.
  struct stat info;
  if (::stat(path.c_str(), &info) != 0)
    return openFailure(errno);
  if (S_ISDIR(info.st_mode))
    return openFailure(EISDIR);
  if (!S_ISREG(info.st_mode))
    return Result::failure(ErrorKind::Unreadable, "not a regular file");
  if (std::uint64_t(info.st_size) > kMaxFileBytes)
    return Result::failure(ErrorKind::TooLarge, "file too large");
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rbe"));
  if (!file)
    return openFailure(errno);
  out.resize(std::size_t(info.st_size));
  const std::size_t done = std::fread(out.data(), 1, out.size(), file.get());
  if (std::ferror(file.get())) {
    const int error = errno;
    out.clear();
    return Result::failure(ErrorKind::Unreadable,
                           std::string("read error: ") + std::strerror(error));
  }
  out.resize(done);
  return Result::success();
}

}  // namespace tindrel
