/*
 * Lists the frames a plan picks from a GIF as one line of JSON, with no PNG written. The source is
 * described first, then the picked frames are added in the plan's order and hashed. The text is
 * made last, so *line changes only on success.
 */
#include "tindrel/GifRecord.h"

#include <memory>
#include <utility>

#include "engine/gif/GifFile.h"
#include "engine/split/FramesRecord.h"
#include "tindrel/OutputNamer.h"

namespace tindrel {

Result describeGifRecordLine(const std::string& path, const FramePlan& plan, std::string* line) {
  std::shared_ptr<const GifFile> file;
  const Result opened = GifFile::open(path, file);
  if (!file || file->frameCount() == 0)
    return opened ? Result::failure(ErrorKind::NotAnImage, "not a readable image (no frames)")
                  : opened;
  FramesRecord record = describeSource(*file, OutputNamer::fileNameOf(path));
  const FrameOrder frames = plan.frames.pick(file->frameCount());
  for (std::size_t position = 0; position < frames.size(); ++position) {
    FramesRecordFrame frame = frameOfSplit(*file, frames[position]);
    frame.file = plan.names.nameOf(frames[position]);
    record.frames.push_back(std::move(frame));
  }
  // Needs the whole list: picking 3, 4, 7 gives changedPixels to 4 alone.
  addPixelHashes(file, &record);
  // The record vouches for the bytes it names: not when the GIF changed while it was read.
  if (const Result unchanged = file->source().checkUnchanged(); !unchanged)
    return unchanged;
  *line = framesRecordLine(record);
  return Result::success();
}

}  // namespace tindrel
