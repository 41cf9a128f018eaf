#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/AnimFormat.h"
#include "tindrel/Result.h"
#include "tindrel/RgbaImage.h"

namespace tindrel {

// What happens to a frame's rectangle after it was shown, before the next frame is painted.
enum class AnimDispose : std::uint8_t { None, Background, Previous };
// How a frame's pixels meet the canvas: replace it, or alpha-composite over it.
enum class AnimBlend : std::uint8_t { Source, Over };

// When an opened APNG or WebP's frames are decoded to find the first whose data is damaged: at
// open (the frame count is then known up front), or by a walk that decodes every frame in order
// anyway (AnimCursor::firstUndecodable learns it), so that each frame is decoded once.
// A walk that found the first damaged frame reopens the file's bytes endingAt() it: the file
// then ends there as after the check, without a frame decoded.
struct FrameCheck {
  enum class When : std::uint8_t { AtOpen, ByWalk };
  When when = When::AtOpen;
  std::size_t undecodableFrom = SIZE_MAX;  // ByWalk: the first damaged frame, when known

  static FrameCheck byWalk() { return {When::ByWalk, SIZE_MAX}; }
  static FrameCheck endingAt(std::size_t frame) { return {When::ByWalk, frame}; }
};

// Why a file ends at frame `index`, the first whose data does not decode.
std::string undecodableFrameReason(std::size_t index);

// What checking a frame for damage reuses from one frame to the next.
struct FrameCheckScratch {
  RgbaImage picture;
  std::vector<std::uint8_t> bytes;
};

// One frame as the file places it on the canvas (always inside the canvas).
struct AnimFrameInfo {
  std::uint32_t left = 0;
  std::uint32_t top = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t delayMs = 0;  // as a browser reports it
  // The delay a browser plays when it is not playedDelayMs(delayMs): a format that times frames
  // finer than whole milliseconds (AVIF) decides the played delay from the exact duration.
  std::optional<std::uint32_t> playedDelayMs;
  AnimDispose dispose = AnimDispose::None;
  AnimBlend blend = AnimBlend::Source;
};

// An opened animated PNG or WebP (a still one is a one-frame animation): the canvas, the frames'
// placement and timing, and each frame's own pixels on demand. Immutable once opened, so cursors
// on several threads can share one. AnimCursor composes the frames on the canvas.
class AnimFile {
 public:
  virtual ~AnimFile() = default;
  AnimFile(const AnimFile&) = delete;
  AnimFile& operator=(const AnimFile&) = delete;

  AnimFormat format() const { return format_; }
  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }
  // At least one.
  std::size_t frameCount() const { return frames_.size(); }
  const AnimFrameInfo& frame(std::size_t index) const { return frames_[index]; }
  std::uint32_t frameDelayMs(std::size_t index) const {
    return index < frames_.size() ? frames_[index].delayMs : 0;
  }
  // The delay a browser plays frame `index` for.
  std::uint32_t framePlayedDelayMs(std::size_t index) const;
  // In the GIF looping extension's terms, as frames.json records it: 0 = forever, n = the
  // animation repeats n times after its first play, none = it plays once (a still image, or an
  // APNG/WebP that says one play).
  std::optional<std::uint32_t> loopCount() const { return loopCount_; }
  // Whether a browser takes the file for an animation: an APNG of more than one frame, a WebP
  // with the VP8X animation flag (even of one frame). False for still PNG and WebP files.
  bool animated() const { return animated_; }
  // The file's bytes, held while it is open (for its size and SHA-256 in a split's record).
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  // The RGBA bytes of the largest frame's own rectangle (at least 4): what decoding one costs.
  std::uint64_t largestFrameBytes() const;
  // For tests: frames decoded by the check at open so far, in this process.
  static std::uint64_t framesCheckedAtOpen();
  // False while a file opened with FrameCheck::ByWalk holds frames not known to decode whole.
  bool framesChecked() const { return framesChecked_; }
  // The first of frames [from, to) whose data does not decode whole, SIZE_MAX when each does:
  // the check at open, on part of the frames, for a reader that opened with FrameCheck::ByWalk
  // and skips frames its walk would have found the damage in.
  std::size_t firstUndecodable(std::size_t from, std::size_t to) const;
  // Empty when the file is whole; else why it ends early (the frames before the damage are kept).
  const std::string& endsEarly() const { return endsEarly_; }

  // Frame `index`'s own rectangle as straight RGBA (width x height of frame(index)). Rows the
  // file does not hold whole are left out: `rowsDecoded` says how many from the top are sound.
  virtual void decodeFrame(std::size_t index, RgbaImage& out, std::uint32_t& rowsDecoded) const = 0;
  // Whether decodeFrame gives every row of frame `index`; a format may answer without
  // decoding all the way to pixels.
  virtual bool decodesWhole(std::size_t index, FrameCheckScratch& scratch) const;
  // Paints row `y` of frame `index` (straight RGBA, the frame's width) over the canvas row
  // `dst` (from the frame's left edge) for a frame that blends: the pixels and the arithmetic
  // are the ones the browser uses for this format.
  virtual void blendRow(std::size_t index,
                        std::uint32_t y,
                        std::uint8_t* dst,
                        const std::uint8_t* src) const = 0;

 protected:
  explicit AnimFile(AnimFormat format) : format_(format) {}
  // Keeps the frames before the first whose data does not decode whole (damage under a good
  // checksum): that frame and those after it are dropped, and `why` says which it was. Each frame
  // is decoded once, so a split never writes a frame that the file does not hold.
  void dropFramesFromFirstUndecodable(std::string& why);
  // Refuses a file whose frames would cost more whole-canvas work than its size may ask for
  // (tooManyFramePixels); checked before any frame is decoded.
  Result checkFramePixels() const;
  // The last step of a reader's parse, both of the above in turn (the second only when `check`
  // is AtOpen): fails with `nothingLeft` (and the damage) when no frame is left.
  Result keepDecodableFrames(std::string& damage,
                             const std::string& nothingLeft,
                             FrameCheck check = {});

  AnimFormat format_;
  std::vector<std::uint8_t> bytes_;
  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
  std::vector<AnimFrameInfo> frames_;
  std::optional<std::uint32_t> loopCount_;
  std::string endsEarly_;
  bool animated_ = false;
  bool framesChecked_ = true;

 private:
  std::size_t firstUndecodableCounted(std::size_t from,
                                      std::size_t to,
                                      std::atomic<std::uint64_t>* counter) const;
};

}  // namespace tindrel
