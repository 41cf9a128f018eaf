/*
 * Decides when two records, or parts of them, count as equal, comparing what they say and not how
 * it was stored.
 */
#include "engine/record/FramesRecord.h"

#include "tindrel/PlayedDelay.h"

namespace tindrel {

// A listed delay wins, even a listed 0; only a missing one is derived from delayMs.
std::uint32_t FramesRecordFrame::played() const {
  return playedMs.value_or(playedDelayMs(delayMs));
}

// Compares played() and not playedMs, so a frame that leaves the delay out equals one that lists
// the very value derived from delayMs.
bool FramesRecordFrame::operator==(const FramesRecordFrame& other) const {
  return index == other.index && file == other.file && delayMs == other.delayMs &&
         disposal == other.disposal && left == other.left && top == other.top &&
         width == other.width && height == other.height && rgbaXxh128 == other.rgbaXxh128 &&
         changedPixels == other.changedPixels && played() == other.played();
}

// options.wanted is left out, as it is true for a recorded sheet.
bool FramesRecord::Sheet::operator==(const Sheet& other) const {
  return options.only == other.options.only && options.columns == other.options.columns &&
         options.padding == other.options.padding && options.maxSide == other.options.maxSide &&
         options.trim == other.options.trim && frameNames == other.frameNames;
}

bool FramesRecord::sameSourceAs(const FramesRecord& other) const {
  return sourceBytes == other.sourceBytes && sourceSha256 == other.sourceSha256;
}

// Frames must agree in order as well as content, and a missing loopCount differs from a loopCount
// of 0.
bool FramesRecord::operator==(const FramesRecord& other) const {
  return sourceName == other.sourceName && sourceFormat == other.sourceFormat &&
         sameSourceAs(other) && width == other.width && height == other.height &&
         loopCount == other.loopCount && sourceEndsEarly == other.sourceEndsEarly &&
         frameEncoding == other.frameEncoding && duplicates == other.duplicates &&
         sheet == other.sheet && frames == other.frames;
}

}  // namespace tindrel
