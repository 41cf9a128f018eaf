#include "frames/FrameTiming.h"

#include "tindrel/PlayedDelay.h"

namespace tindrel {

int playbackDelayMs(std::uint16_t delayCentiseconds) {
  return int(playedDelayMs(10 * std::uint32_t(delayCentiseconds)));
}

int playbackPasses(std::optional<std::uint16_t> loopCount) {
  if (!loopCount)
    return 1;
  return *loopCount == 0 ? 0 : 1 + int(*loopCount);
}

QString delayText(std::uint16_t delayCentiseconds) {
  const int fileMs = 10 * int(delayCentiseconds);
  const int playedMs = playbackDelayMs(delayCentiseconds);
  if (fileMs == playedMs)
    return QStringLiteral("%1 ms").arg(fileMs);
  return QStringLiteral("%1 ms (played as %2 ms)").arg(fileMs).arg(playedMs);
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
                   std::uint16_t delayCentiseconds,
                   bool endsEarly,
                   const QString& lastPart) {
  if (frameCount == 0)
    return {};
  return QStringLiteral("Frame %1 of %2%3 \u00B7 %4 \u00B7 %5")
      .arg(frameIndex + 1)
      .arg(frameCount)
      .arg(endsEarly ? QStringLiteral(" read, file ends early") : QString())
      .arg(QStringLiteral("%1 ms").arg(playbackDelayMs(delayCentiseconds)),
           lastPart.isEmpty() ? QStringLiteral("split file ") + splitFileName(frameIndex)
                              : lastPart);
}

QString timingToolTip(std::size_t frameCount,
                      std::uint16_t delayCentiseconds,
                      std::optional<std::uint16_t> loopCount,
                      bool endsEarly) {
  if (frameCount == 0)
    return {};
  QString tip = QStringLiteral("The frame shows %1. The animation %2.")
                    .arg(delayText(delayCentiseconds), loopText(loopCount));
  if (endsEarly)
    tip += QStringLiteral(" The GIF file ends early: %1 frames could be read.").arg(frameCount);
  return tip;
}

QString endsEarlyText(std::size_t framesRead) {
  return QStringLiteral("the file ends early: %1 frames could be read").arg(framesRead);
}

}  // namespace tindrel
