/*
 * Squeezes a parsed frame record into fewer bytes and rebuilds it on demand. The constructor
 * narrows the data offset to a distance from the descriptor, the palette size to an exponent and
 * the booleans to bits of one byte; unpack() reverses each step, so the two must change together.
 */
#include "engine/gif/PackedFrameRecord.h"

#include "engine/gif/GifLayout.h"

namespace tindrel {
namespace {

constexpr std::uint8_t kDisposal = 0x07;
constexpr std::uint8_t kInterlaced = 0x08;
constexpr std::uint8_t kLocalPalette = 0x10;
constexpr std::uint8_t kDataCut = 0x20;
constexpr std::uint8_t kTransparent = 0x40;

}  // namespace

PackedFrameRecord::PackedFrameRecord(const GifFrameRecord& frame)
    : descriptorOffset_(frame.descriptorOffset),
      dataEnd_(frame.dataEnd),
      left_(frame.left),
      top_(frame.top),
      width_(frame.width),
      height_(frame.height),
      delay_(frame.delay),
      dataDelta_(std::uint16_t(frame.dataOffset - frame.descriptorOffset)),
      minCodeSize_(frame.minCodeSize),
      transparentIndex_(std::uint8_t(frame.transparentIndex)) {
  // Finds the exponent by doubling: 256 entries stop at 8, while 0 entries stay at 0 because 1 is
  // not below 0.
  while ((1u << paletteBits_) < frame.paletteEntries)
    ++paletteBits_;
  flags_ = std::uint8_t(frame.disposal & kDisposal);
  if (frame.interlaced)
    flags_ |= kInterlaced;
  if (frame.localPalette)
    flags_ |= kLocalPalette;
  if (frame.dataCut)
    flags_ |= kDataCut;
  // The cast above turns an index of -1 into 255, so only this bit tells it from a real index 255.
  if (frame.transparentIndex >= 0)
    flags_ |= kTransparent;
}

GifFrameRecord PackedFrameRecord::unpack(std::uint32_t cutLastBlock) const {
  GifFrameRecord frame;
  frame.descriptorOffset = descriptorOffset_;
  frame.dataOffset = descriptorOffset_ + dataDelta_;
  frame.dataEnd = dataEnd_;
  frame.left = left_;
  frame.top = top_;
  frame.width = width_;
  frame.height = height_;
  frame.delay = delay_;
  frame.minCodeSize = minCodeSize_;
  // Zero bits stand for no palette and must bypass the shift, which would give 1 entry.
  frame.paletteEntries = paletteBits_ ? std::uint16_t(1u << paletteBits_) : 0;
  frame.transparentIndex = (flags_ & kTransparent) ? std::int16_t(transparentIndex_) : -1;
  frame.disposal = flags_ & kDisposal;
  frame.interlaced = (flags_ & kInterlaced) != 0;
  frame.localPalette = (flags_ & kLocalPalette) != 0;
  frame.dataCut = (flags_ & kDataCut) != 0;
  frame.lastBlock = frame.dataCut ? cutLastBlock : 0;
  // A cut local table keeps its offset though it has no entries left.
  if (frame.localPalette)
    frame.paletteOffset = descriptorOffset_ + std::uint32_t(kImageDescriptorSize);
  else if (frame.paletteEntries)
    frame.paletteOffset = std::uint32_t(kScreenDescriptorEnd);
  return frame;
}

}  // namespace tindrel
