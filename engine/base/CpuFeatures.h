#pragma once

namespace tindrel {

// Whether the AVX2 paths may run: the processor has AVX2 and the environment variable
// TINDREL_NO_AVX2 is not set. Read once. CI runs the tests once with it set, so the plain paths
// are tested on machines that have AVX2 too.
bool avx2Allowed();

}  // namespace tindrel
