#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace tindrel {

// How long a frame stays on screen when played: browsers show delays of 0 and 1 hundredths of a
// second as 100 ms, since many files carry them by mistake and would otherwise flash past.
int playbackDelayMs(std::uint16_t delayCentiseconds);

// How many passes through the frames a loop count means; 0 for forever.
int playbackPasses(std::optional<std::uint16_t> loopCount);

// "40 ms", or "0 ms (played as 100 ms)" when playback stretches it.
QString delayText(std::uint16_t delayCentiseconds);
// "loops forever", "plays once", "plays 3 times".
QString loopText(std::optional<std::uint16_t> loopCount);
// "Frame 4 of 150 · 40 ms · loops forever"; empty without frames.
QString timingText(std::size_t frameIndex,
                   std::size_t frameCount,
                   std::uint16_t delayCentiseconds,
                   std::optional<std::uint16_t> loopCount);

}  // namespace tindrel
