#include "StandardStreams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace tindrel::cli {

void guardStandardStreams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
      continue;
    // open() takes the lowest free number, which is this one.
    const int opened = ::open("/dev/null", O_RDONLY);
    if (opened != fd && opened >= 0)
      ::close(opened);
  }
}

}  // namespace tindrel::cli
