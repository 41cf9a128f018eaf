#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/anim/AnimFile.h"

struct avifDecoder;

namespace tindrel {

// An AVIF image sequence (or a still AVIF, one frame), read by libavif (dav1d decodes). Every
// frame fills the canvas and replaces it, so AnimCursor's composition is a copy. AV1 frames
// depend on the ones before them: one decoder, behind a lock, goes forward frame by frame and
// seeks back to the nearest key frame for any other move. The file's bytes are held.
class AvifFile final : public AnimFile {
 public:
  static Result parse(std::vector<std::uint8_t> bytes, std::shared_ptr<const AnimFile>& out);

  void decodeFrame(std::size_t index, RgbaImage& out, std::uint32_t& rowsDecoded) const override;
  void blendRow(std::size_t index,
                std::uint32_t y,
                std::uint8_t* dst,
                const std::uint8_t* src) const override;

 private:
  AvifFile() : AnimFile(AnimFormat::Avif) {}

  // Frame `index`'s YUV in the decoder (decoder_->image); false when it does not decode.
  bool seek(std::size_t index) const;

  struct DecoderFree {
    void operator()(avifDecoder* decoder) const;
  };
  mutable std::mutex lock_;
  std::unique_ptr<avifDecoder, DecoderFree> decoder_;
};

}  // namespace tindrel
