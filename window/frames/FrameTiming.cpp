/*
 * Turns frame delays and loop counts into playback numbers and into the texts shown for them. A
 * delay travels as a pair, the file's milliseconds and the played ones, and the texts compare the
 * two to mark a frame whose played time differs. Frame indexes come in from 0; the status line
 * counts from 1, while split file names keep the index.
 */
#include "frames/FrameTiming.h"

#include "common/Counted.h"
#include "tindrel/FrameImage.h"
#include "tindrel/PlayedDelay.h"

namespace tindrel {

// Hundredths to milliseconds before the engine's rule is applied: 4 becomes 40. The largest,
// 65535, becomes 655,350 and still fits an int.
int playbackDelayMs(std::uint16_t delayCentiseconds) {
  return int(playedDelayMs(10 * std::uint32_t(delayCentiseconds)));
}

int playbackPasses(std::optional<std::uint16_t> loopCount) {
  // A stored count tells the repeats after the first pass: 2 means 3 passes, and 0 means no end. A
  // file without a count plays once.
  if (!loopCount)
    return 1;
  return *loopCount == 0 ? 0 : 1 + int(*loopCount);
}

FrameDelay::FrameDelay(std::uint32_t fileDelayMs)
    : fileMs(fileDelayMs), playedMs(playedDelayMs(fileDelayMs)) {}

FrameDelay frameDelayOf(const FrameImage& image, std::size_t index) {
  return {image.frameDelayMs(index), image.framePlayedDelayMs(index)};
}

namespace {

// Any difference counts, in either direction.
bool stretched(FrameDelay delay) {
  return delay.playedMs != delay.fileMs;
}

}  // namespace

QString delayText(FrameDelay delay) {
  return QStringLiteral("%1 ms%2")
      .arg(delay.playedMs)
      .arg(stretched(delay) ? QStringLiteral("*") : QString());
}

QString delayExplained(FrameDelay delay) {
  if (!stretched(delay))
    return delayText(delay);
  return QStringLiteral("%1 (the file says %2 ms, which browsers play as %3 ms)")
      .arg(delayText(delay))
      .arg(delay.fileMs)
      .arg(delay.playedMs);
}

QString loopText(std::optional<std::uint16_t> loopCount) {
  switch (const int passes = playbackPasses(loopCount)) {
    case 0:
      return QStringLiteral("loops forever");
    case 1:
      return QStringLiteral("plays once");
    default:
      return QStringLiteral("plays %1 times").arg(passes);
  }
}

QString splitFileName(std::size_t frameIndex) {
  return QStringLiteral("%1.png").arg(frameIndex);
}

QString timingText(std::size_t frameIndex,
                   std::size_t frameCount,
                   FrameDelay delay,
                   bool endsEarly,
                   const QString& lastPart) {
  if (frameCount == 0)
    return {};
  // The last two texts go in through one arg call, which fills both places at once. In separate
  // calls, a percent sign followed by a digit in the first text could be taken for a place to
  // fill.
  return QStringLiteral("Frame %1 of %2%3 \u00B7 %4 \u00B7 %5")
      .arg(frameIndex + 1)
      .arg(frameCount)
      .arg(endsEarly ? QStringLiteral(" read, file ends early") : QString())
      .arg(delayText(delay), lastPart.isEmpty()
                                 ? QStringLiteral("split file ") + splitFileName(frameIndex)
                                 : lastPart);
}

QString timingToolTip(std::size_t frameCount,
                      FrameDelay delay,
                      std::optional<std::uint16_t> loopCount,
                      bool endsEarly) {
  // Without frames there is no delay to explain, so the tooltip is empty too.
  if (frameCount == 0)
    return {};
  QString tip = QStringLiteral("The frame shows %1. The animation %2.")
                    .arg(delayExplained(delay), loopText(loopCount));
  if (endsEarly)
    tip += QStringLiteral(" The GIF file ends early: %1 could be read.")
               .arg(counted(frameCount, QStringLiteral("frame"), QStringLiteral("frames")));
  return tip;
}

QString endsEarlyText(std::size_t framesRead) {
  return QStringLiteral("the file ends early: %1 could be read")
      .arg(counted(framesRead, QStringLiteral("frame"), QStringLiteral("frames")));
}

}  // namespace tindrel
