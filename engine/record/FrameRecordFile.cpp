/*
 * Writes the record of a finished split by joining a description of the source and the outputs
 * with a list of frames that is produced on demand. It refuses when the source or the collected
 * facts report a failure.
 */
#include "tindrel/FrameRecordFile.h"

#include "engine/record/FramesRecord.h"
#include "engine/record/RecordWriting.h"
#include "engine/record/SplitDescription.h"
#include "tindrel/FrameOrder.h"

namespace tindrel {

// `facts` may be null, in which case its checks are skipped. A failure found before
// writeFramesRecord is called returns before anything is written.
Result writeFramesRecordFor(const ImageFile& file,
                            const std::string& sourceName,
                            const FramePlan& plan,
                            FrameFacts* facts,
                            const std::string& folder,
                            const DuplicateFrames* duplicates,
                            const std::vector<std::string>& pageOf) {
  FramesRecord head = describeSource(file, sourceName);
  describeOutputs(plan, &head);
  // The record vouches for the frames: not when the bytes they came from changed.
  if (const Result unchanged = file.sourceState(); !unchanged)
    return unchanged;
  if (facts && !facts->state())
    return facts->state();
  const FrameOrder written = plan.frames.pick(file.frameCount());
  // The lambdas refer to locals of this call, so they must not be kept after it. The last one asks
  // for the state of `facts` again, as a failure can arise while the frames are being listed.
  return writeFramesRecord(folder, head,
                           {written.size(),
                            [&](std::size_t i) {
                              return frameAsWritten(file, plan, written, i, facts, duplicates,
                                                    pageOf);
                            },
                            [&] { return facts ? facts->state() : Result::success(); }});
}

const char* framesRecordFileName() {
  return FramesRecord::kFileName;
}

// An animation names its own format; otherwise the answer is "gif", or empty when the file holds
// neither.
const char* framesRecordFormatOf(const ImageFile& file) {
  if (file.anim())
    return sourceFormatOf(*file.anim());
  return file.gif() ? "gif" : "";
}

}  // namespace tindrel
