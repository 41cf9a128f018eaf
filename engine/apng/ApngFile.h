#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/anim/AnimFile.h"
#include "engine/apng/PngPixels.h"

namespace tindrel {

// An animated PNG (or a still PNG, one frame). The file's bytes are held; each frame's
// compressed data is found again by the spans recorded at parse time. docs/decoding.md says
// which damage stops the walk and what a browser does that this follows.
class ApngFile final : public AnimFile {
 public:
  static Result parse(std::vector<std::uint8_t> bytes,
                      std::shared_ptr<const AnimFile>& out,
                      FrameCheck check = {});

  void decodeFrame(std::size_t index, RgbaImage& out, std::uint32_t& rowsDecoded) const override;
  // Inflates the frame without unfiltering or converting it: the answer decodeFrame gives.
  bool decodesWhole(std::size_t index, FrameCheckScratch& scratch) const override;
  void blendRow(std::size_t index,
                std::uint32_t y,
                std::uint8_t* dst,
                const std::uint8_t* src) const override;

  struct Header {
    std::uint8_t bitDepth = 8;
    std::uint8_t colourType = 0;
    bool interlaced = false;
  };

 private:
  ApngFile() : AnimFile(AnimFormat::Png) {}

  struct Span {
    std::size_t offset = 0;
    std::size_t size = 0;
  };

  std::pair<const std::uint8_t*, std::size_t> compressedData(
      std::size_t index,
      std::vector<std::uint8_t>& joined) const;
  PngPixelFormat pixelFormat() const;

  Header header_;
  std::array<std::uint8_t, 256 * 4> palette_{};  // RGBA, tRNS applied; unset entries opaque black
  bool hasTrns_ = false;
  std::array<std::uint16_t, 3> trnsKey_{};  // grey or RGB sample that is transparent
  std::vector<Span> spans_;                 // compressed data, frame after frame
  std::vector<std::size_t> firstSpan_;      // frame i's spans: [firstSpan_[i], firstSpan_[i + 1])
};

}  // namespace tindrel
