/*
 * Describes an image's frames, with hashes of their pixels, as a single line of JSON, without
 * writing a record to disk. One function builds a whole record from a path, the other an array of
 * chosen frames from an open file.
 */
#include "tindrel/RecordLine.h"

#include <memory>
#include <utility>

#include "engine/input/OpenAnimation.h"
#include "engine/record/FramesRecord.h"
#include "engine/record/RecordOneLine.h"
#include "engine/record/RecordPieces.h"
#include "engine/record/RecordPixelHashes.h"
#include "engine/record/SplitDescription.h"
#include "tindrel/OutputNamer.h"

namespace tindrel {

// A failed open counts only when it left no frames, so a damaged file with some readable ones
// still gets its line. `line` is set only on success.
Result framesRecordLineOf(const std::string& path, const FramePlan& plan, std::string* line) {
  ImageFile file;
  const Result opened = openImageFile(path, file);
  const std::size_t frameCount = file.frameCount();
  if (frameCount == 0)
    return opened ? Result::failure(ErrorKind::NotAnImage, "not a readable image (no frames)")
                  : opened;
  if (const Result named = plan.frames.namesAFrameOf(frameCount); !named)
    return named;
  FramesRecord record = describeSource(file, OutputNamer::fileNameOf(path));
  const FrameOrder frames = plan.frames.pick(frameCount);
  for (std::size_t position = 0; position < frames.size(); ++position) {
    FramesRecordFrame frame = frameOfSplit(file, frames[position]);
    frame.file = plan.names.nameOf(frames[position]);
    record.frames.push_back(std::move(frame));
  }
  addPixelHashes(file, &record);
  // Asked after the hashing, so that a change to the source during that work is noticed too.
  if (const Result unchanged = file.sourceState(); !unchanged)
    return unchanged;
  *line = framesRecordLine(record);
  return Result::success();
}

// Frames come in the order of `indices`, repeats included; no indices give "[]". A line longer
// than its opening bracket already holds a frame and needs a comma.
std::string frameRecordsLineOf(const ImageFile& file, const std::vector<std::size_t>& indices) {
  FramesRecord record;
  for (std::size_t index : indices)
    record.frames.push_back(frameOfSplit(file, index));
  addPixelHashes(file, &record);
  std::string line = "[";
  for (const FramesRecordFrame& frame : record.frames)
    line += (line.size() > 1 ? ", " : "") + framesRecordFrameText(frame);
  return line + "]";
}

}  // namespace tindrel
