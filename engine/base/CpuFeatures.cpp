/*
 * Answers from a function-local static, so the processor and environment are examined on the first
 * call only.
 */
#include "engine/base/CpuFeatures.h"

#include <cstdlib>

namespace tindrel {

bool avx2Allowed() {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
  static const bool allowed = __builtin_cpu_supports("avx2") && !std::getenv("TINDREL_NO_AVX2");
  return allowed;
#else
  return false;
#endif
}

}  // namespace tindrel
