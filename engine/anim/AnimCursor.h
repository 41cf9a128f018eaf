#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>

#include "engine/anim/AnimDecodeAhead.h"
#include "engine/anim/AnimFile.h"
#include "tindrel/RgbaImage.h"

namespace tindrel {

// The frame composing `index` from nothing starts at: the latest at or before it that needs no
// frame before it.
std::size_t keyFrameOf(const AnimFile& file, std::size_t index);

// Composes the frames of one AnimFile on its canvas, in any order. The next frame after the
// current one paints one frame; any other move starts again from the nearest earlier frame that
// needs no history (the first, one that replaces the whole canvas, or one after a frame that
// cleared the whole canvas) or from a kept canvas, whichever is later, and paints forward. Every
// k-th canvas passed is kept, k chosen so that the kept ones fit `cacheBytes` whatever the number
// of frames: a last-to-first walk paints at most k frames per step. One thread at a time.
class AnimCursor {
 public:
  static constexpr std::size_t kDefaultCacheBytes = std::size_t(16) << 20;

  explicit AnimCursor(std::shared_ptr<const AnimFile> file,
                      std::size_t cacheBytes = kDefaultCacheBytes);

  // Frame `index` (a valid index) composed on the whole canvas: straight RGBA, pixels no frame
  // painted transparent black.
  const RgbaImage& compose(std::size_t index);
  // The frame composing `index` from nothing would start at.
  std::size_t keyFrameFor(std::size_t index) const;
  // Frames decoded so far: shows how much work a walk took.
  std::size_t framesDecoded() const { return framesDecoded_; }
  // The first frame painted whose data did not decode whole; SIZE_MAX while none. Only a file
  // opened with FrameCheck::ByWalk can hold such a frame: a walk through every frame in order
  // then finds where the file ends, as the check at open would have.
  std::size_t firstUndecodable() const { return firstUndecodable_; }
  // False: no other thread decodes the frames after the one painted (AnimDecodeAhead).
  void allowDecodeAhead(bool allowed);

 private:
  void paint(std::size_t index);
  void disposeAfter(std::size_t index);

  // The state after a frame was painted: its canvas, and the one before it when its disposal
  // brings that back.
  struct Kept {
    RgbaImage canvas;
    RgbaImage saved;
  };

  std::shared_ptr<const AnimFile> file_;
  std::size_t keepEvery_ = 0;  // 0: nothing is kept
  std::map<std::size_t, Kept> kept_;
  RgbaImage canvas_;  // after frame current_ was painted
  RgbaImage saved_;   // before it was painted, when its disposal brings that back
  RgbaImage frame_;
  std::size_t current_ = 0;
  bool composed_ = false;
  std::size_t framesDecoded_ = 0;
  std::size_t firstUndecodable_ = SIZE_MAX;
  bool aheadAllowed_ = true;
  std::unique_ptr<AnimDecodeAhead> ahead_;  // made on the first paint; before file_ goes
};

}  // namespace tindrel
