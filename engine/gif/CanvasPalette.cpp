#include "engine/gif/CanvasPalette.h"

#include <bitset>
#include <cstring>
#include <optional>

namespace tindrel {
namespace {

// Indices beyond the table, or without any table, count as opaque black. Planning, mapping and
// frameColours() all go through here, so they agree on such indices.
RgbaColour entry(const std::uint8_t* palette, std::size_t entries, std::size_t i) {
  if (!palette || i >= entries)
    return {0, 0, 0, 255};
  return {palette[3 * i], palette[3 * i + 1], palette[3 * i + 2], 255};
}

// A frame at the origin that is larger than the canvas passes; one that starts a single pixel in
// does not.
bool paintsWholeCanvas(const GifFrameRecord& frame, std::uint32_t width, std::uint32_t height) {
  return frame.left == 0 && frame.top == 0 &&
         std::int64_t(frame.left) + frame.width >= std::int64_t(width) &&
         std::int64_t(frame.top) + frame.height >= std::int64_t(height);
}

// Collects the palette while it stays within 256 entries.
class PaletteBuilder {
 public:
  // The palette starts with the global table's entries as they are. Without `globalAsIs` the
  // entries that repeat an earlier colour may be given to new colours once all 256 are taken.
  PaletteBuilder(const std::uint8_t* global, std::size_t globalEntries, bool globalAsIs) {
    for (std::size_t i = 0; i < globalEntries; ++i) {
      colours_.push_back(entry(global, globalEntries, i));
      if (!slotOfColour_.emplace(packRgba(colours_.back()), std::uint8_t(i)).second && !globalAsIs)
        repeats_.push_back(std::uint8_t(i));
    }
  }

  // Marks the entry for colour `c` as painted, adding it when new; false past 256 entries.
  bool paint(const RgbaColour& c) {
    auto found = slotOfColour_.find(packRgba(c));
    if (found != slotOfColour_.end()) {
      used_.set(found->second);
      return true;
    }
    if (colours_.size() < 256) {
      slotOfColour_.emplace(packRgba(c), std::uint8_t(colours_.size()));
      used_.set(colours_.size());
      colours_.push_back(c);
      return true;
    }
    if (repeats_.empty())
      return false;
    const std::uint8_t slot = repeats_.back();
    repeats_.pop_back();
    colours_[slot] = c;
    slotOfColour_.emplace(packRgba(c), slot);
    used_.set(slot);
    return true;
  }
  void paintSlot(std::size_t slot) { used_.set(slot); }

  std::vector<RgbaColour>& colours() { return colours_; }
  std::unordered_map<std::uint32_t, std::uint8_t>& slotOfColour() { return slotOfColour_; }
  const std::bitset<256>& used() const { return used_; }

 private:
  std::vector<RgbaColour> colours_;
  std::unordered_map<std::uint32_t, std::uint8_t> slotOfColour_;
  std::bitset<256> used_;
  std::vector<std::uint8_t> repeats_;  // entries free to take, last first
};

}  // namespace

CanvasPalette CanvasPalette::plan(std::size_t frameCount,
                                  const FrameReader& frameAt,
                                  const std::uint8_t* global,
                                  std::size_t globalEntries,
                                  const LocalTableReader& localTable,
                                  std::uint32_t canvasWidth,
                                  std::uint32_t canvasHeight) {
  const auto attempt = [&](bool globalAsIs) {
    CanvasPalette result;
    PaletteBuilder builder(global, globalEntries, globalAsIs);

    // Each (table, transparent index) pair needs looking at once; files repeat them a lot.
    std::bitset<257> globalSeen;  // by transparent index + 1
    std::bitset<257> noTableSeen;
    std::optional<GifFrameRecord> lastLocal;
    std::array<std::uint8_t, 768> lastLocalTable;
    for (std::size_t index = 0; index < frameCount; ++index) {
      const GifFrameRecord frame = frameAt(index);
      const std::uint8_t* palette = frame.localPalette && frame.paletteEntries
                                        ? localTable(frame)
                                        : (frame.paletteEntries ? global : nullptr);
      if (frame.localPalette && frame.paletteEntries && !palette)
        return result;  // unreadable: the caller fails the file
      const int transparent = frame.transparentIndex;
      const bool usesGlobal = !frame.localPalette && frame.paletteEntries != 0;
      if (!frame.localPalette) {
        std::bitset<257>& seen = usesGlobal ? globalSeen : noTableSeen;
        if (seen.test(std::size_t(transparent + 1)))
          continue;
        seen.set(std::size_t(transparent + 1));
      } else if (frame.localPalette && lastLocal && lastLocal->transparentIndex == transparent &&
                 lastLocal->paletteEntries == frame.paletteEntries &&
                 (frame.paletteEntries == 0 ||
                  std::memcmp(lastLocalTable.data(), palette,
                              3 * std::size_t(frame.paletteEntries)) == 0)) {
        continue;
      }
      if (frame.localPalette) {
        lastLocal = frame;
        if (frame.paletteEntries)
          std::memcpy(lastLocalTable.data(), palette, 3 * std::size_t(frame.paletteEntries));
      }

      for (int i = 0; i < 256; ++i) {
        if (i == transparent)
          continue;
        if (globalAsIs && usesGlobal && std::size_t(i) < globalEntries) {
          builder.paintSlot(std::size_t(i));
        } else if (!builder.paint(entry(palette, frame.paletteEntries, std::size_t(i)))) {
          return result;  // more than 256 colours: compose as RGBA
        }
      }
    }

    std::vector<RgbaColour>& colours = builder.colours();
    if (colours.size() < 256) {
      result.transparentSlot_ = int(colours.size());
      colours.push_back({0, 0, 0, 0});
    } else {
      for (std::size_t i = 0; i < 256; ++i) {
        if (!builder.used().test(i)) {
          result.transparentSlot_ = int(i);
          colours[i] = {0, 0, 0, 0};
          break;
        }
      }
    }
    if (result.transparentSlot_ < 0) {
      // No room for transparency: fine only if the canvas can never show any. Frame 0 must paint
      // it all (checked when composing it), nothing may clear, and nothing may restore to the
      // empty canvas before frame 0.
      bool canStayOpaque = frameCount > 0 &&
                           paintsWholeCanvas(frameAt(0), canvasWidth, canvasHeight) &&
                           frameAt(0).disposal != 3;
      for (std::size_t index = 0; canStayOpaque && index < frameCount; ++index)
        canStayOpaque = frameAt(index).disposal != 2;
      if (!canStayOpaque)
        return result;
    }
    result.indexed_ = true;
    result.colours_ = std::move(colours);
    result.slotOfColour_ = std::move(builder.slotOfColour());
    result.globalEntries_ = globalAsIs ? globalEntries : 0;
    // Frames of the global table are most frames: their map is made once.
    GifFrameRecord globalFrame;
    globalFrame.paletteEntries = std::uint16_t(globalEntries);
    result.mapColours(global, globalFrame, result.globalLut_);
    return result;
  };
  // Encoders often pad the global table with repeats of one colour, leaving no room for a
  // local table's few new ones: then the repeats' entries go to new colours, and the global
  // table's repeated indices are mapped to each colour's first entry. Its other indices stay
  // themselves, so that its frames are painted almost as they are (CanvasPainter::row).
  CanvasPalette result = attempt(true);
  if (!result.indexed_)
    result = attempt(false);
  return result;
}

void CanvasPalette::mapFrame(const GifFrameRecord& frame,
                             const std::uint8_t* palette,
                             std::array<std::uint8_t, 256>& lut) const {
  if (!frame.localPalette && frame.paletteEntries != 0)
    lut = globalLut_;
  else
    mapColours(palette, frame, lut);
}

void CanvasPalette::mapColours(const std::uint8_t* palette,
                               const GifFrameRecord& frame,
                               std::array<std::uint8_t, 256>& lut) const {
  const bool usesGlobal = !frame.localPalette && frame.paletteEntries != 0;
  for (std::size_t i = 0; i < 256; ++i) {
    if (usesGlobal && i < globalEntries_) {
      lut[i] = std::uint8_t(i);
    } else {
      // Every colour was given an entry by plan(); the transparent index may have none.
      auto found = slotOfColour_.find(packRgba(entry(palette, frame.paletteEntries, i)));
      lut[i] = found != slotOfColour_.end() ? found->second : 0;
    }
  }
}

// The transparent index gets its table colour like any other, so leaving its pixels unpainted is
// up to the caller.
void frameColours(const GifFrameRecord& frame,
                  const std::uint8_t* palette,
                  std::array<RgbaColour, 256>& colours) {
  for (std::size_t i = 0; i < 256; ++i)
    colours[i] = entry(palette, frame.paletteEntries, i);
}

}  // namespace tindrel
