#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/record/FramesRecord.h"

namespace tindrel {

struct DuplicateFrames;
struct FramePlan;
class FrameFacts;
class FrameOrder;
class AnimFile;
class FrameImage;
class GifFile;
class ImageFile;

// The record of splitting `file` (opened from a file called `sourceName`) into 0.png, 1.png, …;
// from a GifFile without the frames' pixel hashes, from a FrameImage with them.
FramesRecord describeSplit(const GifFile& file, const std::string& sourceName);
FramesRecord describeSplit(const FrameImage& image, const std::string& sourceName);
// The same without its frames: what names the source. The SHA-256 is empty when the file could
// not be read whole (file.source() says why).
FramesRecord describeSource(const GifFile& file, const std::string& sourceName);
// The same for a PNG, WebP or AVIF: its bytes are held whole, so the SHA-256 is always there.
FramesRecord describeSource(const AnimFile& file, const std::string& sourceName);
// The record's source format of a PNG, WebP or AVIF: "apng" (animated), "png", "webp", "avif".
const char* sourceFormatOf(const AnimFile& file);
// Frame `index` of describeSplit()'s list. A PNG's, WebP's or AVIF's disposal is given in the
// GIF's numbers (1 none, 2 background, 3 previous).
FramesRecordFrame frameOfSplit(const GifFile& file, std::size_t index);
FramesRecordFrame frameOfSplit(const AnimFile& file, std::size_t index);
// The same for whichever the handle holds (it must hold one).
FramesRecord describeSource(const ImageFile& file, const std::string& sourceName);
FramesRecordFrame frameOfSplit(const ImageFile& file, std::size_t index);

// Entry `i` of a record of `written` (ascending) under the plan's names: with `duplicates`, it
// names its keeper's file and takes its hash and count from there, else from `facts` (none:
// not listed); with `pageOf` (--sheet only) it names its sheet page.
FramesRecordFrame frameAsWritten(const ImageFile& file,
                                 const FramePlan& plan,
                                 const FrameOrder& written,
                                 std::size_t i,
                                 FrameFacts* facts,
                                 const DuplicateFrames* duplicates,
                                 const std::vector<std::string>& pageOf);

// What the plan writes besides which frames, as the record says it: the frame format (with
// JPEG's quality and background only), the duplicates choice, the sheet.
void describeOutputs(const FramePlan& plan, FramesRecord* record);
// Both records say the same of it: a folder split so holds what the other would write.
bool sameOutputs(const FramesRecord& a, const FramesRecord& b);

}  // namespace tindrel
