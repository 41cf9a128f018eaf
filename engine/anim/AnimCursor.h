#pragma once

#include <cstddef>
#include <memory>

#include "engine/anim/AnimFile.h"
#include "engine/compose/RgbaImage.h"

namespace tindrel {

// Composes the frames of one AnimFile on its canvas, in any order. The next frame after the
// current one paints one frame; any other move starts again from the nearest earlier frame that
// needs no history (the first, one that replaces the whole canvas, or one after a frame that
// cleared the whole canvas) and paints forward from there. One thread at a time.
class AnimCursor {
 public:
  explicit AnimCursor(std::shared_ptr<const AnimFile> file);

  // Frame `index` (a valid index) composed on the whole canvas: straight RGBA, pixels no frame
  // painted transparent black.
  const RgbaImage& compose(std::size_t index);
  // The frame composing `index` from nothing would start at.
  std::size_t keyFrameFor(std::size_t index) const;
  // Frames decoded so far: shows how much work a walk took.
  std::size_t framesDecoded() const { return framesDecoded_; }

 private:
  bool startsClean(std::size_t index) const;
  void paint(std::size_t index);
  void disposeAfter(std::size_t index);

  std::shared_ptr<const AnimFile> file_;
  RgbaImage canvas_;  // after frame current_ was painted
  RgbaImage saved_;   // before it was painted, when its disposal brings that back
  RgbaImage frame_;
  std::size_t current_ = 0;
  bool composed_ = false;
  std::size_t framesDecoded_ = 0;
};

}  // namespace tindrel
