/*
 * Steps through frame numbers on a single-shot timer: each timeout picks the next frame, restarts
 * the timer with that frame's delay and emits frameDue.
 */
#include "frames/FramePlayer.h"

#include <utility>

FramePlayer::FramePlayer(QObject* parent) : QObject(parent) {
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, &FramePlayer::advance);
}

void FramePlayer::setFrames(std::size_t count,
                            std::function<int(std::size_t)> delayMs,
                            int passes) {
  // Stops first, so a running timer cannot step through the new frames from the old position.
  stop();
  count_ = count;
  delayMs_ = std::move(delayMs);
  passes_ = passes;
}

void FramePlayer::play(std::size_t frame) {
  if (count_ < 2 || !delayMs_)
    return;
  frame_ = frame < count_ ? frame : 0;
  pass_ = 1;
  // Play on a GIF that has played out starts it again from the first frame.
  const bool restart = passes_ != 0 && frame_ + 1 == count_;
  if (restart)
    frame_ = 0;
  timer_.start(delayMs_(frame_));
  emit playingChanged(true);
  if (restart)
    emit frameDue(frame_);
}

void FramePlayer::stop() {
  if (!timer_.isActive())
    return;
  timer_.stop();
  emit playingChanged(false);
}

void FramePlayer::advance() {
  if (frame_ + 1 < count_) {
    ++frame_;
  } else if (passes_ == 0 || pass_ < passes_) {
    // pass_ counts from 1: with three passes it wraps at 1 and 2, then ends at 3.
    ++pass_;
    frame_ = 0;
  } else {
    // The single-shot timer has already expired, so stop() would return without this signal.
    emit playingChanged(false);  // the last pass ends on the last frame
    return;
  }
  timer_.start(delayMs_(frame_));
  emit frameDue(frame_);
}
