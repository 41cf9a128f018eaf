#pragma once

#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <system_error>

#include "tindrel/Result.h"

namespace tindrel {

// Calls `io(done)`, a read or write of what is left from byte `done` on that gives the bytes
// moved or -1 with errno, until `size` bytes have moved, again after an interruption. Returns
// the bytes moved: fewer when `io` failed (errno says why) or moved nothing (errno is then 0,
// as for a read at the end of a file).
template <typename Io>
std::size_t moveAll(std::size_t size, Io io) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = io(done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      if (n == 0)
        errno = 0;
      return done;
    }
    done += std::size_t(n);
  }
  return done;
}

// A failed write as the caller reports it: WriteFailed with the system's text for `error`
// (thread-safe, where strerror is not). The path is the caller's to show beside it.
inline Result writeFailure(int error) {
  return Result::failure(ErrorKind::WriteFailed, std::generic_category().message(error));
}

}  // namespace tindrel
