/*
 * Builds the full canvas for a requested frame by choosing a starting state, then painting forward
 * to the target. compose() takes its lower bound from keyFrameFor() and starts later if the
 * current canvas or a kept one allows. Between two paints it applies the earlier frame's disposal,
 * so canvas_ rests in the painted, not yet disposed state. saved_ belongs to that same state and
 * has to be kept and restored together with it.
 */
#include "engine/anim/AnimCursor.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "engine/io/DecodeAheadWanted.h"

namespace tindrel {
namespace {

bool coversCanvas(const AnimFile& file, const AnimFrameInfo& f) {
  return f.left == 0 && f.top == 0 && f.width == file.width() && f.height == file.height();
}

// Replaces every pixel and never brings back what was under it, or comes after a frame that
// cleared the whole canvas.
bool startsClean(const AnimFile& file, std::size_t index) {
  // Frame 0 counts as clean, which also stops keyFrameOf() from stepping below zero.
  if (index == 0)
    return true;
  const AnimFrameInfo& f = file.frame(index);
  if (coversCanvas(file, f) && f.blend == AnimBlend::Source && f.dispose != AnimDispose::Previous)
    return true;
  const AnimFrameInfo& before = file.frame(index - 1);
  return before.dispose == AnimDispose::Background && coversCanvas(file, before);
}

}  // namespace

AnimCursor::AnimCursor(std::shared_ptr<const AnimFile> file, std::size_t cacheBytes)
    : file_(std::move(file)) {
  canvas_.width = file_->width();
  canvas_.height = file_->height();
  // Each kept state may hold two canvases.
  const std::size_t stateBytes = std::size_t(canvas_.width) * canvas_.height * 4 * 2;
  const std::size_t slots = stateBytes ? cacheBytes / stateBytes : 0;
  // Rounds up so the kept states fit the slots. With 16 MiB and a 512x512 canvas a state takes 2
  // MiB, giving 8 slots; 100 frames then give (100 + 7) / 8 = 13, and frames 0, 13, ... 91 fill
  // exactly 8.
  if (slots > 0 && file_->frameCount() > 1)
    keepEvery_ = std::max<std::size_t>(1, (file_->frameCount() + slots - 1) / slots);
}

std::size_t keyFrameOf(const AnimFile& file, std::size_t index) {
  while (!startsClean(file, index))
    --index;
  return index;
}

std::size_t AnimCursor::keyFrameFor(std::size_t index) const {
  return keyFrameOf(*file_, index);
}

const RgbaImage& AnimCursor::compose(std::size_t index) {
  if (composed_ && current_ == index)
    return canvas_;
  const std::size_t key = keyFrameFor(index);
  std::size_t from = key;  // the first frame to paint
  // The latest state to go on from: the current one, or a kept canvas, if after the key frame.
  std::size_t base = 0;
  bool hasBase = false;
  if (composed_ && current_ < index && current_ >= key) {
    base = current_;
    hasBase = true;
  }
  // lower_bound finds the first kept frame not before index, so the entry before it is the latest
  // one strictly earlier.
  const auto after = kept_.lower_bound(index);
  if (after != kept_.begin()) {
    const auto found = std::prev(after);
    if (found->first < index && found->first >= key && (!hasBase || found->first > base)) {
      canvas_ = found->second.canvas;
      saved_ = found->second.saved;
      base = found->first;
      hasBase = true;
    }
  }
  if (hasBase) {
    from = base + 1;
    // The base was stored before its disposal, so that is applied here; the loop skips it for its
    // first frame. Going from 3 to 5 disposes 3, paints 4, disposes 4, paints 5.
    disposeAfter(base);
  } else {
    canvas_.pixels.assign(std::size_t(canvas_.width) * canvas_.height * 4, 0);
  }
  for (std::size_t i = from; i <= index; ++i) {
    if (i > from)
      disposeAfter(i - 1);
    paint(i);
    if (keepEvery_ && i % keepEvery_ == 0 && kept_.count(i) == 0) {
      Kept& state = kept_[i];
      state.canvas = canvas_;
      if (file_->frame(i).dispose == AnimDispose::Previous)
        state.saved = saved_;
    }
  }
  current_ = index;
  composed_ = true;
  return canvas_;
}

void AnimCursor::paint(std::size_t index) {
  const AnimFrameInfo& f = file_->frame(index);
  // Must come before any pixel of this frame lands, since disposeAfter() brings this copy back.
  if (f.dispose == AnimDispose::Previous)
    saved_ = canvas_;
  std::uint32_t rows = 0;
  if (!ahead_ && aheadAllowed_ && decodeAheadWanted())
    ahead_ = std::make_unique<AnimDecodeAhead>(*file_);
  if (ahead_ && ahead_->useful())
    ahead_->decode(index, frame_, rows);
  else
    file_->decodeFrame(index, frame_, rows);
  ++framesDecoded_;
  if (rows < f.height)
    firstUndecodable_ = std::min(firstUndecodable_, index);
  rows = std::min(rows, f.height);
  // A whole frame that replaces the whole canvas becomes it; the old canvas is the next frame's
  // buffer.
  if (f.blend == AnimBlend::Source && rows == f.height && coversCanvas(*file_, f)) {
    std::swap(canvas_, frame_);
    return;
  }
  for (std::uint32_t y = 0; y < rows; ++y) {
    std::uint8_t* dst = canvas_.row(f.top + y) + std::size_t(f.left) * 4;
    const std::uint8_t* src = frame_.row(y);
    if (f.blend == AnimBlend::Source)
      std::memcpy(dst, src, frame_.stride());
    else
      file_->blendRow(index, y, dst, src);
  }
}

void AnimCursor::allowDecodeAhead(bool allowed) {
  aheadAllowed_ = allowed;
  // Destroying the decoder joins its threads; a later paint may make a new one once allowed again.
  if (!allowed)
    ahead_.reset();
}

void AnimCursor::disposeAfter(std::size_t index) {
  const AnimFrameInfo& f = file_->frame(index);
  if (f.dispose == AnimDispose::Background) {
    for (std::uint32_t y = 0; y < f.height; ++y)
      std::memset(canvas_.row(f.top + y) + std::size_t(f.left) * 4, 0, std::size_t(f.width) * 4);
  } else if (f.dispose == AnimDispose::Previous) {
    // What the swap leaves in saved_ is stale, but the next frame with this disposal overwrites it
    // before it is read.
    std::swap(canvas_, saved_);
  }
}

}  // namespace tindrel
