#pragma once

#include <cstdint>

#include "engine/gif/GifFrameRecord.h"

namespace tindrel {

// A GifFrameRecord as GifFile keeps it: 24 bytes, since a file may hold a million frames. What
// follows from other fields is not stored: the palette offset (the local table follows the
// descriptor, the global one the screen descriptor), and lastBlock, which only the cut frame
// needs and the file keeps once. Holds every record the parse makes, hostile files' included.
class PackedFrameRecord {
 public:
  PackedFrameRecord() = default;
  explicit PackedFrameRecord(const GifFrameRecord& frame);

  // The record as the parse made it; `cutLastBlock` becomes its lastBlock when it is cut.
  GifFrameRecord unpack(std::uint32_t cutLastBlock) const;

 private:
  std::uint32_t descriptorOffset_ = 0;
  std::uint32_t dataEnd_ = 0;
  std::uint16_t left_ = 0;
  std::uint16_t top_ = 0;
  std::uint16_t width_ = 0;
  std::uint16_t height_ = 0;
  std::uint16_t delay_ = 0;
  std::uint16_t dataDelta_ = 0;  // dataOffset - descriptorOffset: at most 10 + 768 + 1
  std::uint8_t minCodeSize_ = 0;
  std::uint8_t transparentIndex_ = 0;  // when kTransparent is set
  std::uint8_t paletteBits_ = 0;       // paletteEntries == 1 << paletteBits_; 0: none
  std::uint8_t flags_ = 0;             // disposal in the low 3 bits, then the k* bits
};

static_assert(sizeof(PackedFrameRecord) == 24, "the per-frame cost docs/design.md states");

}  // namespace tindrel
