#pragma once

#include <cstdint>

namespace tindrel {

// How long a browser shows a frame whose file gives it `delayMs`: Chromium and Firefox play a
// delay of 10 ms or less as 100 ms (many files carry 0 or 1 hundredth by mistake and would flash
// past), anything longer as written. They apply it to every animated format alike, after the
// format's own conversion to milliseconds: a GIF's hundredths × 10, an APNG's num/den seconds, a
// WebP's duration. A format that times frames finer than whole milliseconds (AVIF's media
// timescale) applies the rule to the exact duration: 10.5 ms is not taken for 10 (see
// setAvifFrameDelay).
constexpr std::uint32_t playedDelayMs(std::uint32_t delayMs) {
  return delayMs <= 10 ? 100 : delayMs;
}

}  // namespace tindrel
