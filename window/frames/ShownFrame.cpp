#include "frames/ShownFrame.h"

#include <algorithm>

#include "frames/FrameComposer.h"

ShownFrame::ShownFrame(tindrel::FrameImage& image, FrameComposer& composer)
    : image_(image), composer_(composer) {}

void ShownFrame::reset() {
  index_ = image_.activeFrameIndex();
  fromComposer_ = false;
  composing_ = false;
}

bool ShownFrame::moveTo(std::size_t frame, Where where) {
  if (frame >= image_.frameCount())
    return true;  // names no frame: the shown one stays
  // Painting this many canvas pixels, or this many frames of a few pixels each (about 10 us
  // a frame), takes a few milliseconds: done here, the frame shows at once; anything longer
  // goes to the composer so the window keeps taking its events.
  constexpr std::size_t kInlinePixels = std::size_t(1) << 20;
  constexpr std::size_t kInlineFrames = 256;
  const std::size_t pixels = std::size_t(image_.width()) * image_.height();
  const std::size_t painted = frame + 1 - std::min(frame, image_.firstFrameComposedFor(frame));
  if (where == Where::Here || (painted * pixels <= kInlinePixels && painted <= kInlineFrames)) {
    index_ = frame;
    image_.selectActiveFrame(frame);
    fromComposer_ = false;
    composing_ = false;
    return true;
  }
  if (fromComposer_ && !composing_ && composer_.frameIndex() == frame)
    return true;  // on screen already
  if (!fromComposer_)
    composer_.keepShowing(image_.activeFrame(), index_);
  index_ = frame;
  image_.selectActiveFrame(frame);  // only the index: this cursor composes nothing yet
  fromComposer_ = true;
  composing_ = true;
  composer_.request(frame);
  return false;
}

std::size_t ShownFrame::pictureIndex() const {
  return composing_ ? composer_.frameIndex() : index_;
}

bool ShownFrame::takeComposed(std::size_t frame) {
  if (!composing_ || frame != index_)
    return false;  // a later pick is on its way, or this one was made here
  composing_ = false;
  return true;
}

const tindrel::RgbaImage& ShownFrame::picture() const {
  return fromComposer_ ? composer_.frame() : image_.activeFrame();
}

const tindrel::RgbaImage& ShownFrame::pixels() const {
  return fromComposer_ && !composing_ ? composer_.frame() : image_.activeFrame();
}
