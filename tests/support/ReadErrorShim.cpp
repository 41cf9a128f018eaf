// Preloaded into a program under test (LD_PRELOAD): reads of a file whose name ends in ".eio"
// followed by its extension fail with EIO once they reach byte kBadFrom, as a disk with a bad
// sector there would; its first bytes read fine.
#include <dlfcn.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr off_t kBadFrom = 100;

bool isBadFile(int fd) {
  char link[64];
  char path[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t size = readlink(link, path, sizeof path - 1);
  if (size <= 0)
    return false;
  path[size] = '\0';
  return std::strstr(path, ".eio.") != nullptr;
}

using Pread = ssize_t (*)(int, void*, size_t, off_t);
using Read = ssize_t (*)(int, void*, size_t);

}  // namespace

extern "C" {

ssize_t pread64(int fd, void* buffer, size_t count, off_t offset) {
  static const Pread real = reinterpret_cast<Pread>(dlsym(RTLD_NEXT, "pread64"));
  if (count > 0 && offset + off_t(count) > kBadFrom && isBadFile(fd)) {
    errno = EIO;
    return -1;
  }
  return real(fd, buffer, count, offset);
}

ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
  return pread64(fd, buffer, count, offset);
}

ssize_t read(int fd, void* buffer, size_t count) {
  static const Read real = reinterpret_cast<Read>(dlsym(RTLD_NEXT, "read"));
  if (count > 0 && isBadFile(fd)) {
    const off_t at = lseek(fd, 0, SEEK_CUR);
    if (at >= 0 && at + off_t(count) > kBadFrom) {
      errno = EIO;
      return -1;
    }
  }
  return real(fd, buffer, count);
}

}  // extern "C"
