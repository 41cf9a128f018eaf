#include "engine/io/FileBytes.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <system_error>

namespace tindrel {
namespace {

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
    case ELOOP:
      return Result::failure(ErrorKind::Unreadable, "too many levels of symbolic links");
    default:
      return Result::failure(ErrorKind::Unreadable, std::generic_category().message(error));
  }
}

}  // namespace

Result readWholeFile(const std::string& path,
                     std::vector<std::uint8_t>& out,
                     std::uint64_t maxBytes,
                     const std::string& signature) {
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
  if (std::uint64_t(info.st_size) > maxBytes)
    return Result::failure(ErrorKind::TooLarge, "file too large");
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rbe"));
  if (!file)
    return openFailure(errno);
  out.resize(std::size_t(info.st_size));
  // The signature first: a large file of something else is refused without reading it all.
  std::size_t done = std::fread(out.data(), 1, std::min(out.size(), signature.size()), file.get());
  if (done > 0 && !std::equal(out.begin(), out.begin() + std::ptrdiff_t(done), signature.begin())) {
    out.clear();
    return Result::failure(ErrorKind::NotAnImage, "wrong signature");
  }
  if (!std::ferror(file.get()))
    done += std::fread(out.data() + done, 1, out.size() - done, file.get());
  if (std::ferror(file.get())) {
    const int error = errno;
    out.clear();
    return Result::failure(ErrorKind::Unreadable,
                           "read error: " + std::generic_category().message(error));
  }
  out.resize(done);
  return Result::success();
}

}  // namespace tindrel
