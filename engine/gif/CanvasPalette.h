#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "engine/gif/GifFrameRecord.h"
#include "tindrel/RgbaColour.h"

namespace tindrel {

// Whether one palette of at most 256 entries can tell every composed frame of a file, and
// which. Then frames are composed as palette indices (a quarter of the memory of RGBA, and the
// PNG writer gets its palette for free); otherwise as RGBA.
//
// The palette starts with the global colour table as it is (frames using it need no mapping),
// where that leaves too little room with its entries that repeat a colour free for others; then
// every other colour a frame can paint; never-painted and cleared pixels need one
// transparent entry. Indices beyond a frame's table, and frames without any table, paint
// opaque black, as browsers do.
class CanvasPalette {
 public:
  // Gives the record of frame `index`.
  using FrameReader = std::function<GifFrameRecord(std::size_t index)>;
  // Gives a frame's local table (valid until the next call), nullptr when it cannot be read.
  using LocalTableReader = std::function<const std::uint8_t*(const GifFrameRecord&)>;

  // The global table has `globalEntries` triples at `global`.
  static CanvasPalette plan(std::size_t frameCount,
                            const FrameReader& frameAt,
                            const std::uint8_t* global,
                            std::size_t globalEntries,
                            const LocalTableReader& localTable,
                            std::uint32_t canvasWidth,
                            std::uint32_t canvasHeight);

  bool indexed() const { return indexed_; }
  // The palette entries, transparent slot included.
  const std::vector<RgbaColour>& colours() const { return colours_; }
  // The entry never-painted and cleared pixels get; -1 when all 256 entries are colours. Then
  // the canvas can only stay opaque if frame 0 paints every pixel, which composition checks.
  int transparentSlot() const { return transparentSlot_; }

  // Palette entry for each of the 256 indices a frame with this colour table (GifFile::palette)
  // can hold.
  void mapFrame(const GifFrameRecord& frame,
                const std::uint8_t* palette,
                std::array<std::uint8_t, 256>& lut) const;

 private:
  void mapColours(const std::uint8_t* palette,
                  const GifFrameRecord& frame,
                  std::array<std::uint8_t, 256>& lut) const;

  bool indexed_ = false;
  std::vector<RgbaColour> colours_;
  int transparentSlot_ = -1;
  std::size_t globalEntries_ = 0;  // leading entries that are the global table as it is
  std::unordered_map<std::uint32_t, std::uint8_t> slotOfColour_;  // first entry of each colour
  std::array<std::uint8_t, 256> globalLut_{};  // mapFrame() of frames using the global table
};

// The frame's colour for each of the 256 indices as straight RGBA (alpha 255): its table, then
// opaque black. The transparent index is not special here.
void frameColours(const GifFrameRecord& frame,
                  const std::uint8_t* palette,
                  std::array<RgbaColour, 256>& colours);

}  // namespace tindrel
