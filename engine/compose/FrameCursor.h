#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/gif/GifFile.h"
#include "tindrel/FrameImage.h"
#include "tindrel/IndexedImage.h"
#include "tindrel/RgbaImage.h"

namespace tindrel {

class Composition;

// Composes the frames of one GIF in any order. Going forward paints one frame on the last;
// any other move starts from the nearest kept canvas (or a frame that paints the whole canvas
// opaquely, which needs no history) and paints forward from there. Canvases passed on the way
// are kept within a fixed budget, so a last-to-first walk after reaching the end mostly finds
// its frames ready, and memory does not grow with the number of frames.
class FrameCursor {
 public:
  static constexpr std::size_t kDefaultCacheBytes = FrameImage::kDefaultCacheBytes;

  explicit FrameCursor(std::shared_ptr<const GifFile> file,
                       std::size_t cacheBytes = kDefaultCacheBytes);
  ~FrameCursor();
  FrameCursor(const FrameCursor&) = delete;
  FrameCursor& operator=(const FrameCursor&) = delete;

  // Makes frame `index` current (valid index); composed when its pixels are first asked for.
  void select(std::size_t index);
  std::size_t selected() const { return selected_; }

  // The first frame that composing `index` would paint: the cost of selecting it, and where a
  // caller that composes in slices starts. `index` itself when it is ready or paints everything.
  std::size_t firstFrameComposedFor(std::size_t index);

  // The current frame on the whole canvas.
  const RgbaImage& rgba();
  // The same pixels written to `out` (width * height * 4 bytes), kept nowhere else.
  void writeRgba(std::uint8_t* out);
  // The same pixels as palette indices, or nullptr when the file needs more than 256 entries.
  const IndexedImage* indexed();

  // For a caller that only asks for RGBA: a file without one palette is composed as RGBA
  // rather than as (table, index) pairs, which only pay off for indexed() (the PNG writer).
  // indexed() then gives nullptr for such a file.
  void preferRgba();

  // False: no second thread decodes frames ahead (FrameDecoder::allowDecodeAhead).
  void allowDecodeAhead(bool allowed);

  // Frames decoded so far, for tests and benchmarks: shows how much work a walk took.
  std::size_t framesDecoded() const;

 private:
  void compose();

  std::shared_ptr<const GifFile> file_;
  std::size_t cacheBytes_;
  std::unique_ptr<Composition> composition_;
  std::size_t earlierDecodes_ = 0;  // by a composition given up for RGBA
  std::size_t selected_ = 0;
  bool rgbaOnly_ = false;
  bool aheadAllowed_ = true;
  bool composed_ = false;
  bool rgbaReady_ = false;
  bool indexedReady_ = false;
  bool hasIndexed_ = false;
  RgbaImage rgba_;
  IndexedImage indexed_;
};

}  // namespace tindrel
