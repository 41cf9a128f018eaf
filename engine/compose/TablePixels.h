#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/gif/GifFile.h"
#include "tindrel/IndexedImage.h"
#include "tindrel/RgbaImage.h"

namespace tindrel {

// A canvas pixel as the colour table it was painted from and its index there: how a file whose
// tables hold more than 256 colours in all is composed. Most such files still show at most 256
// colours per frame, and those frames become palette images without ever being RGBA.
enum class TablePixel : std::uint32_t {};
// Never painted, or cleared: transparent.
constexpr TablePixel kUnpaintedTablePixel = TablePixel(0xFFFFFFFFu);

// Numbers the file's colour tables (the frame that holds a local table, or the first frame
// using the global one) and gives their colours.
class ColourTables {
 public:
  explicit ColourTables(const GifFile& file);

  // Too many frames to number their tables within a TablePixel.
  static bool tooMany(const GifFile& file) { return file.frameCount() >= 0xFFFFFF; }

  TablePixel pixel(std::size_t frame, std::uint8_t index) const {
    return TablePixel(std::uint32_t(tableOf(frame)) << 8 | index);
  }

  // The canvas as RGBA.
  void toRgba(const std::vector<TablePixel>& canvas, RgbaImage& out);
  // The same into `out` (canvas.size() * 4 bytes), e.g. a caller's own buffer.
  void toRgba(const std::vector<TablePixel>& canvas, std::uint8_t* out);
  // The canvas as palette indices; false when it shows more than 256 colours.
  bool toIndexed(const std::vector<TablePixel>& canvas, IndexedImage& out);

 private:
  std::size_t tableOf(std::size_t frame) const;
  static constexpr std::uint32_t kNoTable = 0xFFFFFFFFu;
  // Each index of a table as packRgba() gives it.
  const std::array<std::uint32_t, 256>& coloursOf(std::uint32_t table);

  const GifFile& file_;
  std::size_t globalFrame_;  // first frame using the global table; frame count when none
  std::unordered_map<std::uint32_t, std::array<std::uint32_t, 256>> colours_;  // by table
};

}  // namespace tindrel
