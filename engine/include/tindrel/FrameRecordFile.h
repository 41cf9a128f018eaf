#pragma once

#include <string>
#include <vector>

#include "tindrel/DuplicateFrames.h"
#include "tindrel/FrameFacts.h"
#include "tindrel/FramePlan.h"
#include "tindrel/ImageFile.h"
#include "tindrel/Result.h"

namespace tindrel {

// Writes folder/frames.json for the frames of `file` that `plan` picks, already written there
// under the plan's names: the record a split with the same plan writes beside the same frames
// (with the pixel hashes of `facts`, WriteSummary::facts, when there are any). Refused when the
// file changed since it was opened, as the split refuses it, or when `facts` lost some. With
// `duplicates` (findDuplicateFrames of the picked frames) each frame names its keeper's file;
// with `pageOf` (writeSheetFiles' with --sheet only) its sheet page.
Result writeFramesRecordFor(const ImageFile& file,
                            const std::string& sourceName,
                            const FramePlan& plan,
                            FrameFacts* facts,
                            const std::string& folder,
                            const DuplicateFrames* duplicates = nullptr,
                            const std::vector<std::string>& pageOf = {});

// "frames.json".
const char* framesRecordFileName();

// What frames.json says `file` is (its source format): "gif", "apng" (an animated PNG), "png",
// "webp" or "avif"; "" when nothing is open.
const char* framesRecordFormatOf(const ImageFile& file);

}  // namespace tindrel
