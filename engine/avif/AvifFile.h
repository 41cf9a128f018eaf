#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "engine/anim/AnimFile.h"

struct avifDecoder;

namespace tindrel {

// A frame's duration of `durationInTimescales` 1/timescale seconds: delayMs in whole ms rounded
// down, as the browser reports it; the played delay from the exact duration (10 ms or less plays
// as 100; longer as delayMs, but 11 for 10 < d < 11), set only where it is not
// playedDelayMs(delayMs).
void setAvifFrameDelay(std::uint64_t durationInTimescales,
                       std::uint64_t timescale,
                       AnimFrameInfo* frame);

// An AVIF image sequence (or a still AVIF, one frame), read by libavif (dav1d decodes). Every
// frame fills the canvas and replaces it, so AnimCursor's composition is a copy. AV1 frames
// depend on the ones before them: a decoder goes forward frame by frame and seeks back to the
// nearest key frame for any other move. A few decoders, behind one lock, serve cursors that walk
// at once (a preview beside a filmstrip): each call takes the one just before the frame asked
// for, so two walks do not undo each other's place. The file's bytes are held.
class AvifFile final : public AnimFile {
 public:
  static Result parse(std::vector<std::uint8_t> bytes, std::shared_ptr<const AnimFile>& out);
  // What parse's animated() would say, from libavif's reading of the boxes alone (no frame is
  // decoded): whether the file holds more than one frame. Nothing when the boxes do not parse.
  static std::optional<bool> animatedByBoxes(std::vector<std::uint8_t> bytes);

  void decodeFrame(std::size_t index, RgbaImage& out, std::uint32_t& rowsDecoded) const override;
  void blendRow(std::size_t index,
                std::uint32_t y,
                std::uint8_t* dst,
                const std::uint8_t* src) const override;

 private:
  AvifFile() : AnimFile(AnimFormat::Avif) {}

  struct DecoderFree {
    void operator()(avifDecoder* decoder) const;
  };
  using Decoder = std::unique_ptr<avifDecoder, DecoderFree>;
  struct Stream {
    Decoder decoder;
    std::uint64_t lastUse = 0;
  };
  static constexpr std::size_t kMaxStreams = 3;

  // A decoder over the held bytes with the limits, parsed; *parsed says how that went (an
  // avifResult). Empty when there is no memory for one.
  Decoder openDecoder(int* parsed) const;
  // The stream to decode frame `index` with (lock_ held).
  Stream& streamFor(std::size_t index) const;

  mutable std::mutex lock_;
  mutable std::vector<Stream> streams_;
  mutable std::uint64_t uses_ = 0;
};

}  // namespace tindrel
