#pragma once

#include <cstddef>
#include <cstdint>

namespace tindrel {

// One image descriptor of the file, as far as the file holds it. Pixels are not decoded here.
// GifFile keeps it packed (PackedFrameRecord) and hands out copies. Offsets fit 32 bits because
// GifFile refuses larger files.
struct GifFrameRecord {
  std::uint32_t descriptorOffset = 0;  // the 0x2C byte
  std::uint32_t paletteOffset = 0;     // paletteEntries RGB triples start here
  std::uint32_t dataOffset = 0;        // first data sub-block; == dataEnd when there is no data
  std::uint32_t dataEnd = 0;           // just past the terminator, or the end of a cut file
  std::uint32_t lastBlock = 0;         // when cut: the length byte of the cut block; else 0
  std::uint16_t left = 0;
  std::uint16_t top = 0;
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  std::uint16_t paletteEntries = 0;    // 0: neither a local nor a global colour table
  std::int16_t transparentIndex = -1;  // -1: none
  std::uint16_t delay = 0;             // from the graphic control extension, in 1/100 s
  std::uint8_t disposal = 0;           // from the graphic control extension; 0 without one
  std::uint8_t minCodeSize = 0;        // LZW literal width; 0 when the file ends before it
  bool interlaced = false;
  bool localPalette = false;
  bool dataCut = false;  // the file ends inside this frame's data

  std::uint64_t pixelCount() const { return std::uint64_t(width) * height; }
};

}  // namespace tindrel
