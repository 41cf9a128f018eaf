#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tindrel/EarlyEnd.h"
#include "tindrel/IndexedImage.h"
#include "tindrel/Result.h"
#include "tindrel/RgbaImage.h"

namespace tindrel {

class FrameCursor;
class GifFile;

// The window's image: an opened GIF (GifFile) paired with a cursor on it (FrameCursor, the active
// frame and its canvas). Opening never fails outright: a file that cannot be decoded gives an
// empty image (0 frames, 0 x 0) and loadResult() says why. The opened file can be shared with
// other cursors (a split's writer); the cursor is this object's own. One object is used by one
// thread at a time.
class FrameImage {
 public:
  // Decoding is fast enough that a small cache serves walks either way (bench/README.md).
  static constexpr std::size_t kDefaultCacheBytes = std::size_t(16) << 20;

  FrameImage();  // empty image: no file behind it
  // A cursor of its own on a file opened before (frame 0 active); nullptr gives an empty image.
  // `cacheBytes` is the cursor's budget for kept canvases (see FrameCursor).
  explicit FrameImage(std::shared_ptr<const GifFile> file,
                      std::size_t cacheBytes = kDefaultCacheBytes);
  ~FrameImage();
  FrameImage(FrameImage&&) noexcept;
  FrameImage& operator=(FrameImage&&) noexcept;
  FrameImage(const FrameImage&) = delete;
  FrameImage& operator=(const FrameImage&) = delete;

  static FrameImage open(const std::string& path);
  static FrameImage fromBytes(std::vector<std::uint8_t> bytes);

  // The opened file, for another cursor on it; nullptr for an empty image.
  const std::shared_ptr<const GifFile>& file() const { return file_; }

  const Result& loadResult() const;
  // Where the file ends when it is cut short (its frames go as far as it does); nullopt when
  // it is whole or the image is empty.
  std::optional<EarlyEnd> endsEarly() const;
  // Fails when the file was cut, emptied or rewritten since it was opened: frames read since
  // then may not be the file's.
  Result sourceState() const;
  std::size_t frameCount() const;
  std::uint32_t width() const;
  std::uint32_t height() const;
  // Frame `index`'s delay as the file gives it (0 out of range), and the file's loop count
  // (see GifFile::loopCount).
  std::uint16_t frameDelayCentiseconds(std::size_t index) const;
  std::optional<std::uint16_t> loopCount() const;

  // Makes frame `index` (0-based) the active one; an index out of range changes nothing.
  void selectActiveFrame(std::size_t index);
  std::size_t activeFrameIndex() const;

  // The first frame that activating `index` would compose (from a kept canvas or a frame that
  // paints everything): lets a caller compose a long way in slices. `index` when it is ready.
  std::size_t firstFrameComposedFor(std::size_t index) const;

  // The active frame composed on the whole canvas; an empty image gives a 0 x 0 picture.
  const RgbaImage& activeFrame() const;

  // The same frame as palette indices when one palette of at most 256 entries tells it (the
  // usual case for GIFs), else nullptr. Lets the PNG writer skip counting colours.
  const IndexedImage* activeFrameIndexed() const;

 private:
  std::shared_ptr<const GifFile> file_;
  std::unique_ptr<FrameCursor> cursor_;
  Result loadResult_;
};

}  // namespace tindrel
