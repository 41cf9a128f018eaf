#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/compose/IndexedImage.h"
#include "engine/compose/RgbaImage.h"
#include "engine/io/Result.h"

namespace tindrel {

class GifFile;
class FrameCursor;
struct GifFrameRecord;

// One opened GIF with one active frame: the image object the preview, the export and the split
// work on. Opening never fails outright: a file that cannot be decoded gives an empty image
// (0 frames, 0 x 0) and loadResult() says why.
//
// The file's bytes and frame index are immutable and shared between copies made by
// independentCursor(); the active frame and the composition cache are per object. One object is
// used by one thread at a time.
class FrameImage {
 public:
  FrameImage();  // empty image: no file behind it
  ~FrameImage();
  FrameImage(FrameImage&&) noexcept;
  FrameImage& operator=(FrameImage&&) noexcept;
  FrameImage(const FrameImage&) = delete;
  FrameImage& operator=(const FrameImage&) = delete;

  static FrameImage open(const std::string& path);
  static FrameImage fromBytes(std::vector<std::uint8_t> bytes);

  // A new image over the same file with its own active frame (frame 0), sharing the bytes.
  FrameImage independentCursor() const;

  const Result& loadResult() const;
  std::size_t frameCount() const;
  std::uint32_t width() const;
  std::uint32_t height() const;

  // What the file says, for a record of the split: its bytes (empty without a file), frame
  // `index`'s descriptor and control (nullptr out of range), and its loop count.
  const std::vector<std::uint8_t>& fileBytes() const;
  const GifFrameRecord* frameRecord(std::size_t index) const;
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

  // Writes the active frame as a PNG file, atomically.
  Result saveActiveFrameAsPng(const std::string& path) const;

 private:
  std::shared_ptr<const GifFile> file_;
  std::unique_ptr<FrameCursor> cursor_;
  Result loadResult_;
};

}  // namespace tindrel
