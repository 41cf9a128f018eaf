#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/gif/CanvasPalette.h"
#include "engine/gif/GifFrameRecord.h"
#include "engine/gif/PackedFrameRecord.h"
#include "engine/gif/SoundPixelCounts.h"
#include "engine/io/SourceFile.h"
#include "tindrel/EarlyEnd.h"
#include "tindrel/Result.h"

namespace tindrel {

// A colour table read from the file: up to 256 RGB triples.
using PaletteBytes = std::array<std::uint8_t, 768>;

// An opened GIF: the open file, one record per image descriptor and what is learnt about them
// once for all cursors (how far each frame's data is sound). The file's bytes are not held:
// each frame is read from the file when it is decoded. Immutable but for that thread-safe memo,
// so cursors on several threads share one.
class GifFile {
 public:
  // Opens the file and parses it; failures say why (missing, unreadable, not a GIF, too large).
  static Result open(const std::string& path, std::shared_ptr<const GifFile>& out);
  // Reads the whole structure once, a window at a time (giflib walks the records; data blocks
  // are skipped, not decoded). Fails for what is not a GIF, a file cut before its first frame,
  // a canvas without pixels or one over kMaxCanvasPixels ("image too large").
  static Result parse(std::unique_ptr<SourceFile> source, std::shared_ptr<const GifFile>& out);
  // The same for a GIF given in memory.
  static Result parse(std::vector<std::uint8_t> bytes, std::shared_ptr<const GifFile>& out);

  // The file: a read that finds it cut or unreadable is noted there (source().failed()).
  const SourceFile& source() const { return *source_; }
  // Signature, screen descriptor and global colour table: what a decoder needs before a frame.
  const std::vector<std::uint8_t>& header() const { return header_; }
  // The canvas: the logical screen grown to contain the first frame.
  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }
  // At least one: a file with a screen but no image has one empty frame.
  std::size_t frameCount() const { return frames_.size(); }
  // A copy, unpacked from the 24 bytes kept per frame.
  GifFrameRecord frame(std::size_t index) const { return frames_[index].unpack(cutLastBlock_); }
  const CanvasPalette& canvasPalette() const { return canvasPalette_; }
  // From the looping application extension: 0 = forever; none = the file does not say.
  std::optional<std::uint16_t> loopCount() const { return loopCount_; }
  // Set when the file is cut short; its frames are kept, as browsers keep them.
  const std::optional<EarlyEnd>& endsEarly() const { return endsEarly_; }

  // Pixels each frame's data yields before its end, a bad code or the cut: counted on a frame's
  // first decoding, then known to every cursor.
  SoundPixelCounts& soundPixelCounts() const { return *soundPixels_; }

  // The frame's colours: entry i is palette[3 * i] (paletteEntries of them). A local table is
  // read into `buffer`. nullptr without a table, or when the file no longer holds it.
  const std::uint8_t* palette(const GifFrameRecord& frame, PaletteBytes& buffer) const;

 private:
  struct Parsing;

  GifFile() = default;
  // The steps of parse().
  Result walkRecords(Parsing& parsing);
  Result sizeCanvas(const Parsing& parsing);
  void planCanvasPalette(Parsing& parsing);

  std::unique_ptr<SourceFile> source_;
  std::vector<std::uint8_t> header_;
  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
  std::vector<PackedFrameRecord> frames_;
  std::uint32_t cutLastBlock_ = 0;  // lastBlock of the cut frame, always the last one
  CanvasPalette canvasPalette_;
  std::unique_ptr<SoundPixelCounts> soundPixels_;
  std::optional<std::uint16_t> loopCount_;
  std::optional<EarlyEnd> endsEarly_;
};

}  // namespace tindrel
