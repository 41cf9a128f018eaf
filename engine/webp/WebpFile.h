#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/anim/AnimFile.h"

namespace tindrel {

// An animated WebP (VP8X + ANIM + ANMF) or a still one (one frame), walked by libwebp's demuxer;
// frames are decoded one at a time by libwebp and composed by AnimCursor as Chromium does. The
// file's bytes are held.
class WebpFile final : public AnimFile {
 public:
  static Result parse(std::vector<std::uint8_t> bytes,
                      std::shared_ptr<const AnimFile>& out,
                      FrameCheck check = {});

  void decodeFrame(std::size_t index, RgbaImage& out, std::uint32_t& rowsDecoded) const override;
  void blendRow(std::size_t index,
                std::uint32_t y,
                std::uint8_t* dst,
                const std::uint8_t* src) const override;

 private:
  WebpFile() : AnimFile(AnimFormat::WebP) {}

  struct Span {
    std::size_t offset = 0;
    std::size_t size = 0;
  };

  std::vector<Span> frameData_;  // each frame's ALPH + VP8 or VP8L chunks
  // Whether the browser composes the frame on the previous canvas at all: one that does not is
  // copied as decoded, without the blend's rounding.
  std::vector<bool> dependent_;
  // Lossless frames whose bitstream says they have no alpha: shown opaque whatever alpha they
  // decode to.
  std::vector<bool> opaque_;
};

}  // namespace tindrel
