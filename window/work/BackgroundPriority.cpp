#include "work/BackgroundPriority.h"

#if defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace tindrel {

namespace {
// Enough for the scheduler to prefer a woken window thread at once; small enough that the
// work still gets most of a core that other programs compete for.
constexpr int kNicer = 4;
}  // namespace

void yieldToWindowThread() {
#if defined(__linux__)
  // On Linux a nice value belongs to a thread when addressed by its thread id.
  const auto thread = static_cast<id_t>(::syscall(SYS_gettid));
  errno = 0;
  const int now = ::getpriority(PRIO_PROCESS, thread);
  if (errno == 0)
    ::setpriority(PRIO_PROCESS, thread, now + kNicer);
#endif
}

std::unique_ptr<EncoderPool> makeBackgroundEncoderPool() {
  return std::make_unique<EncoderPool>(0, [](const EncodeJob& job) {
    static thread_local const bool lowered = (yieldToWindowThread(), true);
    static_cast<void>(lowered);
    return saveJobFile(job);
  });
}

}  // namespace tindrel
