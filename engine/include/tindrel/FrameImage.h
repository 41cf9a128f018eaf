#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tindrel/EarlyEnd.h"
#include "tindrel/ImageFile.h"
#include "tindrel/IndexedImage.h"
#include "tindrel/Result.h"
#include "tindrel/RgbaImage.h"

namespace tindrel {

class AnimCursor;
class FrameCursor;

// The window's image: an opened GIF (GifFile), animated or still PNG, WebP or AVIF (AnimFile)
// paired with a cursor on it (FrameCursor or AnimCursor: the active frame and its canvas). The
// format is told by the first bytes, never by the file name. Opening never fails outright: a file
// that cannot be decoded gives an empty image (0 frames, 0 x 0) and loadResult() says why. The
// opened file can be shared with other cursors (a split's writer); the cursor is this object's own.
// One object is used by one thread at a time.
class FrameImage {
 public:
  // Decoding is fast enough that a small cache serves walks either way (bench/README.md).
  static constexpr std::size_t kDefaultCacheBytes = std::size_t(16) << 20;

  FrameImage();  // empty image: no file behind it
  // A cursor of its own on a file opened before (frame 0 active); nullptr gives an empty image.
  // `cacheBytes` is the cursor's budget for kept canvases (see FrameCursor).
  explicit FrameImage(ImageFile file, std::size_t cacheBytes = kDefaultCacheBytes);
  ~FrameImage();
  FrameImage(FrameImage&&) noexcept;
  FrameImage& operator=(FrameImage&&) noexcept;
  FrameImage(const FrameImage&) = delete;
  FrameImage& operator=(const FrameImage&) = delete;

  static FrameImage open(const std::string& path);
  static FrameImage fromBytes(std::vector<std::uint8_t> bytes);

  // The opened file, for another cursor on it; empty for an empty image.
  const ImageFile& file() const { return file_; }

  enum class Format { None, Gif, Png, WebP, Avif };
  // What the first bytes said; None for an empty image.
  Format format() const;
  // False for a PNG, WebP or AVIF that a browser shows as a still picture (one frame, no
  // animation); true for every GIF (a one-frame GIF is split as it is).
  bool animated() const;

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
  // Frame `index`'s delay (0 out of range): as a browser times it in milliseconds, and in
  // hundredths of a second (a GIF's own unit; a PNG's or WebP's milliseconds rounded to the
  // nearest hundredth, halves up, at most 65535). The file's loop count in the GIF looping
  // extension's terms (see GifFile::loopCount; a larger PNG/WebP count is held at 65535).
  std::uint32_t frameDelayMs(std::size_t index) const;
  // The delay a browser plays frame `index` for (playedDelayMs of frameDelayMs, but an AVIF's
  // exact duration decides its own).
  std::uint32_t framePlayedDelayMs(std::size_t index) const;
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
  // The same pixels written straight into `out` (width() * height() * 4 bytes, rows top to
  // bottom), e.g. a numpy array's buffer: no copy of the frame is kept or made on the way.
  void writeActiveFrame(std::uint8_t* out) const;

  // For a caller that reads frames only as RGBA (activeFrame, writeActiveFrame): composes a GIF
  // with several colour tables as RGBA, the cheaper way to those pixels. activeFrameIndexed()
  // then gives nullptr for such a GIF.
  void preferRgba();

  // For a caller that counts CPU more than it waits (a worker process of a data loader): every
  // frame is decoded on the calling thread only, never ahead on a second one, which shortens
  // a walk's wait a little for about a third more CPU (bench/README.md).
  void decodeOnCallingThread();

  // The same frame as palette indices when one palette of at most 256 entries tells it (the
  // usual case for GIFs), else nullptr (always for PNG and WebP). Lets the PNG writer skip counting
  // colours.
  const IndexedImage* activeFrameIndexed() const;

  // The first frame composed so far whose data did not decode whole (a PNG or WebP opened with
  // FrameCheck::byWalk()); SIZE_MAX while none.
  std::size_t firstUndecodable() const;

 private:
  ImageFile file_;
  std::unique_ptr<FrameCursor> cursor_;     // a GIF
  std::unique_ptr<AnimCursor> animCursor_;  // a PNG, WebP or AVIF
  std::size_t animSelected_ = 0;
  Result loadResult_;
};

}  // namespace tindrel
