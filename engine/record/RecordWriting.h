#pragma once

#include <string>

#include "engine/record/FramesRecord.h"
#include "tindrel/Result.h"

namespace tindrel {

// Writes folder/frames.json atomically (a reader sees the whole record or none), a piece at a
// time: a record of a million frames is never held as text.
Result writeFramesRecord(const std::string& folder, const FramesRecord& record);
// The same with the frames from `frames` (head.frames is not looked at).
Result writeFramesRecord(const std::string& folder,
                         const FramesRecord& head,
                         const FramesRecordList& frames);

// Writes frames.json in the opened `folder` (see writeFramesRecord).
Result writeFramesRecordIn(int folder, const FramesRecord& head, const FramesRecordList& frames);

}  // namespace tindrel
