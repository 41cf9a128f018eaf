#pragma once

namespace tindrel {

// False when TINDREL_DECODE_AHEAD=0: every frame is then decoded on the caller's thread, so
// that benchmarks and tests can show that decoding ahead changes the speed, never the frames.
bool decodeAheadWanted();

}  // namespace tindrel
