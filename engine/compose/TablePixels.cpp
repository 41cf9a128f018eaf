/*
 * Turns a canvas of (table, index) pixels into RGBA or into one palette image. Each pixel holds
 * its table number above the low 8 bits and its index within them, so 0x305 is index 5 of table 3.
 * Both conversions remember the table of the last painted pixel and ask coloursOf() again only
 * when it changes. toIndexed() gives up at the 257th distinct colour, and the caller then needs
 * toRgba().
 */
#include "engine/compose/TablePixels.h"

#include <algorithm>
#include <cstring>

#include "engine/gif/CanvasPalette.h"

namespace tindrel {
namespace {

bool usesGlobal(const GifFrameRecord& frame) {
  return !frame.localPalette && frame.paletteEntries != 0;
}

// A table's colours are looked up once per export; keep a few, not every frame's.
constexpr std::size_t kKeptTables = 64;

}  // namespace

// Frames on the global table share the number of the first one that uses it, so equal global
// indices give equal pixels across frames.
ColourTables::ColourTables(const GifFile& file) : file_(file), globalFrame_(file.frameCount()) {
  for (std::size_t i = 0; i < file.frameCount(); ++i) {
    if (usesGlobal(file.frame(i))) {
      globalFrame_ = i;
      break;
    }
  }
}

// A frame without any table also gets its own number; its colours then all come out opaque black.
std::size_t ColourTables::tableOf(std::size_t frame) const {
  return usesGlobal(file_.frame(frame)) ? globalFrame_ : frame;
}

// The reference holds only until a later call for another table, which may clear the cache. The
// conversions keep just the latest one and replace it at each change of table.
const std::array<std::uint32_t, 256>& ColourTables::coloursOf(std::uint32_t table) {
  auto found = colours_.find(table);
  if (found == colours_.end()) {
    if (colours_.size() >= kKeptTables)
      colours_.clear();
    const GifFrameRecord frame = file_.frame(table);
    PaletteBytes read;
    std::array<RgbaColour, 256> colours;
    frameColours(frame, file_.palette(frame, read), colours);
    std::array<std::uint32_t, 256> packed;
    for (std::size_t i = 0; i < 256; ++i)
      packed[i] = packRgba(colours[i]);
    found = colours_.emplace(table, packed).first;
  }
  return found->second;
}

void ColourTables::toRgba(const std::vector<TablePixel>& canvas, RgbaImage& out) {
  out.width = file_.width();
  out.height = file_.height();
  out.pixels.resize(canvas.size() * 4);
  toRgba(canvas, out.pixels.data());
}

void ColourTables::toRgba(const std::vector<TablePixel>& canvas, std::uint8_t* o) {
  // A pixel shifted right by 8 is at most 0xFFFFFF, so this value matches no table and the first
  // painted pixel fetches its colours.
  std::uint32_t table = kNoTable;
  const std::array<std::uint32_t, 256>* colours = nullptr;
  for (const TablePixel p : canvas) {
    std::uint32_t colour = 0;  // unpainted: transparent
    if (p != kUnpaintedTablePixel) {
      if (std::uint32_t(p) >> 8 != table) {
        table = std::uint32_t(p) >> 8;
        colours = &coloursOf(table);
      }
      colour = (*colours)[std::uint32_t(p) & 0xFF];
    }
    std::memcpy(o, &colour, 4);
    o += 4;
  }
}

// On false, `out` is left partly filled and must not be used as a picture.
bool ColourTables::toIndexed(const std::vector<TablePixel>& canvas, IndexedImage& out) {
  out.width = file_.width();
  out.height = file_.height();
  out.indices.resize(canvas.size());
  out.palette.clear();
  // Per table seen, the palette slot of each index (-1: not given one yet); a frame mostly
  // shows one or two tables.
  std::vector<std::pair<std::uint32_t, std::array<std::int16_t, 256>>> slots;
  std::unordered_map<std::uint32_t, std::uint8_t> slotOfColour;
  const auto slotFor = [&](std::uint32_t colour) -> int {
    auto known = slotOfColour.find(colour);
    if (known != slotOfColour.end())
      return known->second;
    // Checked after the lookup, so a full palette still serves the colours it already has.
    if (out.palette.size() == 256)
      return -1;
    out.palette.push_back(unpackRgba(colour));  // tables may repeat colours: one entry per colour
    slotOfColour.emplace(colour, std::uint8_t(out.palette.size() - 1));
    return int(out.palette.size() - 1);
  };
  // Given a slot only when an unpainted pixel turns up, so a fully painted canvas can use all 256
  // entries for its colours.
  int unpainted = -1;
  std::uint32_t table = kNoTable;
  std::array<std::int16_t, 256>* tableSlots = nullptr;
  const std::array<std::uint32_t, 256>* colours = nullptr;
  for (std::size_t i = 0; i < canvas.size(); ++i) {
    const TablePixel p = canvas[i];
    int slot;
    if (p == kUnpaintedTablePixel) {
      if (unpainted < 0)
        unpainted = slotFor(0);
      slot = unpainted;
    } else {
      if (std::uint32_t(p) >> 8 != table) {
        table = std::uint32_t(p) >> 8;
        auto found = std::find_if(slots.begin(), slots.end(),
                                  [&](const auto& s) { return s.first == table; });
        if (found == slots.end()) {
          slots.emplace_back(table, std::array<std::int16_t, 256>{});
          slots.back().second.fill(-1);
          found = slots.end() - 1;
        }
        // Adding to `slots` may move its elements, so this pointer is taken again after each
        // possible addition.
        tableSlots = &found->second;
        colours = &coloursOf(table);
      }
      const std::uint32_t index = std::uint32_t(p) & 0xFF;
      // When the palette is full, slotFor() gives -1, the slot stays -1 and the check below ends
      // the conversion.
      if ((*tableSlots)[index] < 0)
        (*tableSlots)[index] = std::int16_t(slotFor((*colours)[index]));
      slot = (*tableSlots)[index];
    }
    if (slot < 0)
      return false;
    out.indices[i] = std::uint8_t(slot);
  }
  return true;
}

}  // namespace tindrel
