#pragma once

#include <cstddef>

#include "tindrel/Engine.h"

class FrameComposer;

// The frame the window is on: the one its status line names, its frame list marks and every
// command (copy, drag, save) delivers. The preview draws its picture, composed on the window's
// thread when that is quick, else by the composer while the picture before stays on screen.
// Nothing else moves it: a save or split writes from cursors of its own.
class ShownFrame {
 public:
  ShownFrame(tindrel::FrameImage& image, FrameComposer& composer);

  // The image was replaced: its frame 0, drawn from the image.
  void reset();

  std::size_t index() const { return index_; }
  // Its picture is still being composed; the preview shows the one before meanwhile.
  bool composing() const { return composing_; }
  // The frame whose picture is on screen: index() unless composing.
  std::size_t pictureIndex() const;

  enum class Where { QuickestWay, Here };
  // Moves to `frame`. True when its picture is there at once, false while the composer makes
  // it. `Here` composes on the window's thread whatever it costs (a save showing each frame).
  bool moveTo(std::size_t frame, Where where = Where::QuickestWay);
  // The composer delivered `frame`: true when it is the one awaited, now on screen.
  bool takeComposed(std::size_t frame);

  // What the preview draws now.
  const tindrel::RgbaImage& picture() const;
  // The shown frame's own pixels, composed here when the composer has not delivered them yet.
  const tindrel::RgbaImage& pixels() const;

 private:
  tindrel::FrameImage& image_;  // its active frame is always index_
  FrameComposer& composer_;
  std::size_t index_ = 0;
  bool fromComposer_ = false;  // the picture is the composer's (or held by it while composing)
  bool composing_ = false;
};
