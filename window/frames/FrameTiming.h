#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace tindrel {

class FrameImage;

// How long a frame stays on screen when played: the engine's playedDelayMs, so that browsers'
// 100 ms for delays of 0 and 1 hundredths is the one frames.json and the module give.
int playbackDelayMs(std::uint16_t delayCentiseconds);

// How many passes through the frames a loop count means; 0 for forever.
int playbackPasses(std::optional<std::uint16_t> loopCount);

// A frame's delay as the file gives it (FrameImage::frameDelayMs) and as it is played
// (framePlayedDelayMs: an AVIF's exact duration can play longer than its whole milliseconds say).
// From the file's milliseconds alone, the played one follows the engine's rule.
struct FrameDelay {
  FrameDelay(std::uint32_t fileDelayMs);  // implicit: a delay in ms is a FrameDelay
  FrameDelay(std::uint32_t fileDelayMs, std::uint32_t playedDelayMs)
      : fileMs(fileDelayMs), playedMs(playedDelayMs) {}
  std::uint32_t fileMs;
  std::uint32_t playedMs;
};
// Frame `index`'s delays.
FrameDelay frameDelayOf(const FrameImage& image, std::size_t index);

// The delay as played, everywhere it is shown: "40 ms", or "100 ms*" where playback stretches the
// file's own delay.
QString delayText(FrameDelay delay);
// The same told in full for a tooltip: "40 ms", or "100 ms* (the file says 0 ms, which browsers
// play as 100 ms)".
QString delayExplained(FrameDelay delay);
// "loops forever", "plays once", "plays 3 times".
QString loopText(std::optional<std::uint16_t> loopCount);
// "3.png": the name the split gives frame `frameIndex` (0-based; the list numbers from 1).
QString splitFileName(std::size_t frameIndex);
// The status line: "Frame 4 of 150 · 40 ms · split file 3.png" (the delay as played), with
// "Frame 4 of 150 read, file ends early" for a cut file; empty without frames. A non-empty
// `lastPart` takes the split file's place ("Frame 4 of 150 · 40 ms · 1,234 px changed"), so
// the line stays as short.
QString timingText(std::size_t frameIndex,
                   std::size_t frameCount,
                   FrameDelay delay,
                   bool endsEarly = false,
                   const QString& lastPart = QString());
// The status line's tooltip: the delay as the file gives it, the loop count, and for a cut file
// how many frames could be read.
QString timingToolTip(std::size_t frameCount,
                      FrameDelay delay,
                      std::optional<std::uint16_t> loopCount,
                      bool endsEarly);
// "the file ends early: 3 frames could be read".
QString endsEarlyText(std::size_t framesRead);

}  // namespace tindrel
