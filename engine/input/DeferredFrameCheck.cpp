/*
 * Opens images while leaving the frame check of a PNG or WebP to a later walk, and answers what
 * that walk needs to know from the file's AnimFile. A file without one, such as a GIF, counts as
 * checked.
 */
#include "tindrel/DeferredFrameCheck.h"

#include <utility>

#include "engine/anim/AnimCursor.h"
#include "engine/anim/AnimFile.h"
#include "engine/input/OpenAnimation.h"

namespace tindrel {

Result openImageDeferringCheck(const std::string& path, ImageFile& out) {
  return openImageFile(path, out, FrameCheck::byWalk());
}

Result openImageBytesDeferringCheck(std::vector<std::uint8_t> bytes, ImageFile& out) {
  return openImageBytes(std::move(bytes), out, FrameCheck::byWalk());
}

bool framesChecked(const ImageFile& file) {
  return !file.anim() || file.anim()->framesChecked();
}

// SIZE_MAX means no such frame. The early return also keeps a null anim() from being dereferenced.
std::size_t firstUndecodableFrame(const ImageFile& file, std::size_t from, std::size_t to) {
  if (framesChecked(file))
    return SIZE_MAX;
  return file.anim()->firstUndecodable(from, to);
}

std::size_t firstFramePaintedFor(const ImageFile& file, std::size_t index) {
  return file.anim() ? keyFrameOf(*file.anim(), index) : index;
}

Result endImageAt(const ImageFile& file, std::size_t frame, ImageFile& out) {
  // `out` must not be `file` itself, which is read after this.
  out = ImageFile();
  if (!file.anim())
    return Result::failure(ErrorKind::NotAnImage, "not a PNG or WebP file");
  std::vector<std::uint8_t> bytes = file.anim()->bytes();
  return openImageBytes(std::move(bytes), out, FrameCheck::endingAt(frame));
}

}  // namespace tindrel
