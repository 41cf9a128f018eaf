#pragma once

#include <cstddef>
#include <cstdint>

namespace tindrel {

// One image descriptor of the file, as far as the file holds it. Pixels are not decoded here.
struct GifFrameRecord {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool interlaced = false;
  std::uint8_t disposal = 0;           // from the graphic control extension; 0 without one
  std::uint16_t delay = 0;             // the same, in hundredths of a second
  std::int16_t transparentIndex = -1;  // -1: none
  std::uint8_t minCodeSize = 0;        // LZW literal width; 0 when the file ends before it
  std::uint16_t paletteEntries = 0;    // 0: neither a local nor a global colour table
  bool localPalette = false;
  std::size_t paletteOffset = 0;     // paletteEntries RGB triples start here
  std::size_t descriptorOffset = 0;  // the 0x2C byte
  std::size_t dataOffset = 0;        // first data sub-block; == dataEnd when there is no data
  std::size_t dataEnd = 0;           // just past the terminator, or the end of a cut file
  bool dataCut = false;              // the file ends inside this frame's data
  std::size_t lastBlock = 0;         // when cut: the length byte of the block the cut is in

  std::uint64_t pixelCount() const { return std::uint64_t(width) * height; }
};

}  // namespace tindrel
