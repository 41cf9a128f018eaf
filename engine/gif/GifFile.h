#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/compose/CanvasPalette.h"
#include "engine/gif/GifFrameRecord.h"
#include "engine/io/Result.h"

namespace tindrel {

// A parsed GIF: the file's bytes and one record per image descriptor. Immutable once made, so
// cursors on several threads can share it.
class GifFile {
 public:
  // Reads the whole structure (giflib walks the records; data blocks are skipped, not decoded).
  // Fails for what is not a GIF, a file cut before its first frame, a canvas without pixels
  // or one over kMaxCanvasPixels ("image too large").
  static Result parse(std::vector<std::uint8_t> bytes, std::shared_ptr<const GifFile>& out);

  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  // Signature, screen descriptor and global colour table: what a decoder needs before a frame.
  std::size_t headerSize() const { return headerSize_; }
  // The canvas: the logical screen grown to contain the first frame.
  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }
  const std::vector<GifFrameRecord>& frames() const { return frames_; }
  const CanvasPalette& canvasPalette() const { return canvasPalette_; }
  // From the looping application extension: 0 = forever; none = the file does not say.
  std::optional<std::uint16_t> loopCount() const { return loopCount_; }

  // The frame's colours: entry i is palette[3 * i] (paletteEntries of them), or nullptr.
  const std::uint8_t* paletteOf(const GifFrameRecord& frame) const {
    return frame.paletteEntries ? bytes_.data() + frame.paletteOffset : nullptr;
  }

 private:
  GifFile() = default;

  std::vector<std::uint8_t> bytes_;
  std::size_t headerSize_ = 0;
  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
  std::vector<GifFrameRecord> frames_;
  CanvasPalette canvasPalette_;
  std::optional<std::uint16_t> loopCount_;
};

}  // namespace tindrel
