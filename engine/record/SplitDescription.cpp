/*
 * Builds the records that say what a split of an animation writes: its source, its frames and the
 * output choices. describeSource fills in what names the source, frameOfSplit gives one frame's
 * entry, and describeSplit joins the two. frameAsWritten starts from that same entry and replaces
 * the file name, and the hash where there is one, by what a plan gives. The ImageFile overloads
 * pick the AnimFile or the GifFile form. describeOutputs stores a plan's choices in a record, and
 * sameOutputs compares two records on those fields alone.
 */
#include "engine/record/SplitDescription.h"

#include "engine/anim/AnimFile.h"
#include "engine/gif/GifFile.h"
#include "engine/gif/GifFrameRecord.h"
#include "engine/hash/Sha256.h"
#include "engine/record/RecordPixelHashes.h"
#include "tindrel/DuplicateFrames.h"
#include "tindrel/FrameFacts.h"
#include "tindrel/FrameImage.h"
#include "tindrel/FramePlan.h"
#include "tindrel/OutputNamer.h"

namespace tindrel {

FramesRecord describeSource(const GifFile& file, const std::string& sourceName) {
  FramesRecord record;
  record.sourceName = sourceName;
  record.sourceBytes = file.source().size();
  // Empty when the file can no longer be read whole: the caller looks at file.source().
  (void)file.source().sha256(record.sourceSha256);
  record.width = file.width();
  record.height = file.height();
  record.loopCount = file.loopCount();
  record.sourceEndsEarly = file.endsEarly();
  return record;
}

const char* sourceFormatOf(const AnimFile& file) {
  // An animated PNG is told from a still one.
  return file.format() == AnimFormat::Png && file.animated() ? "apng" : formatKey(file.format());
}

FramesRecord describeSource(const AnimFile& file, const std::string& sourceName) {
  FramesRecord record;
  record.sourceName = sourceName;
  record.sourceFormat = sourceFormatOf(file);
  record.sourceBytes = file.bytes().size();
  record.sourceSha256 = Sha256::hexOf(file.bytes().data(), file.bytes().size());
  record.width = file.width();
  record.height = file.height();
  record.loopCount = file.loopCount();
  // Only whole frames are kept: the file ends after the last one.
  if (!file.endsEarly().empty())
    record.sourceEndsEarly =
        EarlyEnd{file.bytes().size(), file.frameCount(), false, file.endsEarly()};
  return record;
}

FramesRecordFrame frameOfSplit(const AnimFile& file, std::size_t index) {
  const AnimFrameInfo& frame = file.frame(index);
  FramesRecordFrame entry;
  entry.index = index;
  entry.file = OutputNamer::fileNameOf(OutputNamer::framePath("", index));
  entry.delayMs = frame.delayMs;
  entry.playedMs = frame.playedDelayMs;
  entry.disposal = std::uint8_t(1 + int(frame.dispose));  // None, Background, Previous: 1, 2, 3
  entry.left = std::int32_t(frame.left);
  entry.top = std::int32_t(frame.top);
  entry.width = frame.width;
  entry.height = frame.height;
  return entry;
}

FramesRecordFrame frameOfSplit(const GifFile& file, std::size_t index) {
  const GifFrameRecord frame = file.frame(index);
  FramesRecordFrame entry;
  entry.index = index;
  entry.file = OutputNamer::fileNameOf(OutputNamer::framePath("", index));
  // A GIF counts delays in hundredths of a second: 7 becomes 70 ms.
  entry.delayMs = std::uint32_t(frame.delay) * 10;
  entry.disposal = frame.disposal;
  entry.left = frame.left;
  entry.top = frame.top;
  entry.width = frame.width;
  entry.height = frame.height;
  return entry;
}

FramesRecord describeSplit(const GifFile& file, const std::string& sourceName) {
  FramesRecord record = describeSource(file, sourceName);
  record.frames.reserve(file.frameCount());
  for (std::size_t i = 0; i < file.frameCount(); ++i)
    record.frames.push_back(frameOfSplit(file, i));
  return record;
}

FramesRecord describeSource(const ImageFile& file, const std::string& sourceName) {
  return file.anim() ? describeSource(*file.anim(), sourceName)
                     : describeSource(*file.gif(), sourceName);
}

FramesRecordFrame frameOfSplit(const ImageFile& file, std::size_t index) {
  return file.anim() ? frameOfSplit(*file.anim(), index) : frameOfSplit(*file.gif(), index);
}

FramesRecord describeSplit(const FrameImage& image, const std::string& sourceName) {
  // With no file there is nothing to ask: the record has no frames and carries the SHA-256 of zero
  // bytes.
  if (!image.file()) {
    FramesRecord record;
    record.sourceName = sourceName;
    record.sourceSha256 = Sha256::hexOf(nullptr, 0);
    return record;
  }
  FramesRecord record = describeSource(image.file(), sourceName);
  for (std::size_t i = 0; i < image.file().frameCount(); ++i)
    record.frames.push_back(frameOfSplit(image.file(), i));
  // Needs the frames listed above. They run from 0 upward without gaps, so each frame after 0
  // directly follows its predecessor, which its changed-pixel count depends on.
  addPixelHashes(image.file(), &record);
  return record;
}

// `i` is a position in `written`, not a frame number. keeper and hashes are looked up by position,
// changed by frame number: with written = {2, 5, 7} and i = 1 the entry is frame 5, with
// keeper[1], hashes[1] and changed[5]. So `duplicates` must have been found for the same list as
// `written`.
FramesRecordFrame frameAsWritten(const ImageFile& file,
                                 const FramePlan& plan,
                                 const FrameOrder& written,
                                 std::size_t i,
                                 FrameFacts* facts,
                                 const DuplicateFrames* duplicates,
                                 const std::vector<std::string>& pageOf) {
  FramesRecordFrame frame = frameOfSplit(file, written[i]);
  if (duplicates) {
    // Every frame of the source, each naming the file that holds its picture.
    frame.file = plan.names.nameOf(duplicates->keeper[i]);
    frame.rgbaXxh128 = duplicates->hashes[i].hex();
    // changed may end before this frame's number; the count then stays unset.
    if (written[i] < duplicates->changed.size())
      frame.changedPixels = duplicates->changed[written[i]];
  } else {
    frame.file = plan.names.nameOf(written[i]);
    if (facts) {
      frame.rgbaXxh128 = facts->hashOf(written[i]).hex();
      frame.changedPixels = facts->changedPixelsOf(written[i]);
    }
  }
  // Comes last because a page name replaces the name chosen above, with or without duplicates.
  if (!pageOf.empty())
    frame.file = pageOf[i];
  return frame;
}

void describeOutputs(const FramePlan& plan, FramesRecord* record) {
  // Cleared first so that nothing from an earlier description stays. Left unset, it stands for
  // PNG.
  record->frameEncoding.reset();
  if (plan.encoding.format != FrameFormat::Png) {
    FrameEncoding& encoding = record->frameEncoding.emplace();
    encoding.format = plan.encoding.format;
    // Quality and background make no difference to a format with alpha.
    if (!encoding.hasAlpha()) {
      encoding.quality = plan.encoding.quality;
      encoding.background = plan.encoding.background;
    }
  }
  record->duplicates = plan.duplicates;
  record->sheet.reset();
  if (plan.sheet.wanted)
    record->sheet = FramesRecord::Sheet{plan.sheet, plan.names.text()};
}

// Relies on describeOutputs leaving quality and background at their defaults for a format with
// alpha: two such plans that differ only there count as the same.
bool sameOutputs(const FramesRecord& a, const FramesRecord& b) {
  return a.frameEncoding == b.frameEncoding && a.duplicates == b.duplicates && a.sheet == b.sheet;
}

}  // namespace tindrel
