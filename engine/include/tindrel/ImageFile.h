#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "tindrel/Result.h"

namespace tindrel {

class AnimFile;
class GifFile;

// An opened animation (a GIF, or a PNG, WebP or AVIF, animated or still), shared by the cursors on
// it: the window hands it from one FrameImage to another FrameImage or a FrameWriter. Opaque
// outside the engine; empty when nothing could be opened.
class ImageFile {
 public:
  ImageFile() = default;
  ImageFile(std::nullptr_t) {}  // NOLINT: an empty handle where a null pointer was passed
  ImageFile(std::shared_ptr<const GifFile> gif) : gif_(std::move(gif)) {}      // NOLINT
  ImageFile(std::shared_ptr<const AnimFile> anim) : anim_(std::move(anim)) {}  // NOLINT

  explicit operator bool() const { return gif_ || anim_; }
  std::size_t frameCount() const;  // 0 for an empty handle
  // Fails when a GIF was found cut, emptied or rewritten since it was opened: frames read since
  // may not be the file's. PNG, WebP and AVIF files are read whole when opened, so they never fail.
  Result sourceState() const;
  // The one that is set, if any (never both).
  const std::shared_ptr<const GifFile>& gif() const { return gif_; }
  const std::shared_ptr<const AnimFile>& anim() const { return anim_; }

 private:
  std::shared_ptr<const GifFile> gif_;
  std::shared_ptr<const AnimFile> anim_;
};

// True for a PNG, WebP or AVIF that a browser shows as a still picture (no animation): a search
// through folders passes those over. On every file the readers open it agrees with their
// `animated()`. The chunks before the first image data settle most files (a PNG with no acTL
// there, a WebP by its VP8X flags), and then the rest is not read, so a damaged still picture
// counts as still; a PNG announcing frames is read whole, and is false when unreadable (its split
// says what is wrong); an AVIF whose boxes hold more than one frame is false without a frame
// decoded, any other AVIF is read whole. False for GIFs (a one-frame GIF is still split).
bool isStillImage(const std::string& path);
// True when the file's first bytes are a PNG's, a WebP's or an AVIF's (animated or still).
bool isPngWebpOrAvifFile(const std::string& path);
// What the first bytes of a file say it is (64 are enough): "gif", "png", "webp"
// or "avif"; "" for none of them, which no reader takes.
const char* formatOfFirstBytes(const std::uint8_t* bytes, std::size_t size);
// The largest source the readers take, by path or as bytes; larger ones are "file too large".
std::uint64_t maxSourceBytes();

}  // namespace tindrel
