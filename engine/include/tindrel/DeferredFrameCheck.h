#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tindrel/ImageFile.h"
#include "tindrel/Result.h"

namespace tindrel {

// Opening a PNG or WebP decodes every frame to find the first whose data is damaged (the file
// ends there, as in a browser), so that its frame count is known at once. A reader that composes
// the frames in order decodes them anyway: it may open without that check, learn of damage from
// the frames it composes (FrameImage::firstUndecodable) and check only the frames it passes over.

// As openImageFile and openImageBytes, but a PNG's or WebP's frames are not checked: the frame
// count is then the frames the file's chunks describe, never fewer than the checked count.
Result openImageDeferringCheck(const std::string& path, ImageFile& out);
Result openImageBytesDeferringCheck(std::vector<std::uint8_t> bytes, ImageFile& out);
// False for a file opened so while any of its frames is not known to decode whole.
bool framesChecked(const ImageFile& file);
// The first of frames [from, to) whose data does not decode whole; SIZE_MAX when each does, or
// when the file's frames were checked at open.
std::size_t firstUndecodableFrame(const ImageFile& file, std::size_t from, std::size_t to);
// The first frame that composing frame `index` from nothing paints: the frames before it that a
// jump to `index` passes over are the ones to check.
std::size_t firstFramePaintedFor(const ImageFile& file, std::size_t index);
// `file` as the check at open leaves it when `frame` is its first damaged frame: the same bytes
// ending before it, reopened without a decode, so its frame count, delays, loop count and
// endsEarly() are those of a checked open. Fails as that open does when `frame` is 0.
Result endImageAt(const ImageFile& file, std::size_t frame, ImageFile& out);

}  // namespace tindrel
