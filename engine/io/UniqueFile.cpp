/*
 * Draws random names until an exclusive create in the folder succeeds, so a name that is taken
 * costs one more attempt, up to a hundred.
 */
#include "engine/io/UniqueFile.h"

#include <fcntl.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <thread>
#include <utility>

namespace tindrel {
namespace {

std::string randomName() {
  thread_local std::mt19937_64 engine(
      std::random_device{}() ^ std::hash<std::thread::id>{}(std::this_thread::get_id()) ^
      std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()));
  char name[40];
  std::snprintf(name, sizeof name, ".tindrel-%016llx.tmp",
                static_cast<unsigned long long>(engine()));
  return name;
}

}  // namespace

int createUniqueFile(int folder, int access, std::string* createdName) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = randomName();
    const int fd = ::openat(folder, candidate.c_str(), access | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      *createdName = std::move(candidate);
      return fd;
    }
    // Only a taken name or an interrupted call is worth a new name; another error goes straight to
    // the caller with its errno.
    if (errno != EEXIST && errno != EINTR)
      return -1;
  }
  // The last attempt may have left EINTR.
  errno = EEXIST;
  return -1;
}

}  // namespace tindrel
