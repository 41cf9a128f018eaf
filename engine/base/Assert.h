#pragma once

#include <cstdio>
#include <cstdlib>

// TINDREL_ASSERT marks a state that cannot happen. Test, sanitizer and fuzzing builds check it
// (TINDREL_ENABLE_ASSERTIONS) and stop at the first one with its place, so a broken invariant is
// found where it breaks instead of as a wrong picture later; Release builds drop the check.
#ifdef TINDREL_ENABLE_ASSERTIONS
#define TINDREL_ASSERT(condition) \
  ((condition) ? void(0) : ::tindrel::assertionFailed(#condition, __FILE__, __LINE__))
#else
#define TINDREL_ASSERT(condition) void(0)
#endif

namespace tindrel {

[[noreturn]] inline void assertionFailed(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: internal error: %s does not hold\n", file, line, condition);
  std::abort();
}

}  // namespace tindrel
