#pragma once

#include <memory>

#include "tindrel/EncoderPool.h"

namespace tindrel {

// Lowers the calling thread's scheduling priority a little, so that when the split or a save
// keeps every core busy, the window's thread still gets a core as soon as an event wakes it.
// The work loses nothing while the window is idle. A no-op where threads have no priority of
// their own to lower.
void yieldToWindowThread();

// The window's encoder pool: one worker per core, each yielding to the window's thread.
std::unique_ptr<EncoderPool> makeBackgroundEncoderPool();

}  // namespace tindrel
