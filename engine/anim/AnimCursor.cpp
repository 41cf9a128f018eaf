#include "engine/anim/AnimCursor.h"

#include <algorithm>
#include <cstring>

namespace tindrel {
namespace {

bool coversCanvas(const AnimFile& file, const AnimFrameInfo& f) {
  return f.left == 0 && f.top == 0 && f.width == file.width() && f.height == file.height();
}

}  // namespace

AnimCursor::AnimCursor(std::shared_ptr<const AnimFile> file) : file_(std::move(file)) {
  canvas_.width = file_->width();
  canvas_.height = file_->height();
}

bool AnimCursor::startsClean(std::size_t index) const {
  if (index == 0)
    return true;
  const AnimFrameInfo& f = file_->frame(index);
  // Replaces every pixel and never brings back what was under it.
  if (coversCanvas(*file_, f) && f.blend == AnimBlend::Source && f.dispose != AnimDispose::Previous)
    return true;
  const AnimFrameInfo& before = file_->frame(index - 1);
  return before.dispose == AnimDispose::Background && coversCanvas(*file_, before);
}

std::size_t AnimCursor::keyFrameFor(std::size_t index) const {
  while (!startsClean(index))
    --index;
  return index;
}

const RgbaImage& AnimCursor::compose(std::size_t index) {
  if (composed_ && current_ == index)
    return canvas_;
  const std::size_t key = keyFrameFor(index);
  std::size_t from = key;
  if (composed_ && current_ < index && current_ >= key) {
    from = current_ + 1;
    disposeAfter(current_);
  } else {
    canvas_.pixels.assign(std::size_t(canvas_.width) * canvas_.height * 4, 0);
  }
  for (std::size_t i = from; i <= index; ++i) {
    if (i > from)
      disposeAfter(i - 1);
    paint(i);
  }
  current_ = index;
  composed_ = true;
  return canvas_;
}

void AnimCursor::paint(std::size_t index) {
  const AnimFrameInfo& f = file_->frame(index);
  if (f.dispose == AnimDispose::Previous)
    saved_ = canvas_;
  std::uint32_t rows = 0;
  file_->decodeFrame(index, frame_, rows);
  ++framesDecoded_;
  rows = std::min(rows, f.height);
  for (std::uint32_t y = 0; y < rows; ++y) {
    std::uint8_t* dst = canvas_.row(f.top + y) + std::size_t(f.left) * 4;
    const std::uint8_t* src = frame_.row(y);
    if (f.blend == AnimBlend::Source)
      std::memcpy(dst, src, frame_.stride());
    else
      file_->blendRow(index, y, dst, src);
  }
}

void AnimCursor::disposeAfter(std::size_t index) {
  const AnimFrameInfo& f = file_->frame(index);
  if (f.dispose == AnimDispose::Background) {
    for (std::uint32_t y = 0; y < f.height; ++y)
      std::memset(canvas_.row(f.top + y) + std::size_t(f.left) * 4, 0, std::size_t(f.width) * 4);
  } else if (f.dispose == AnimDispose::Previous) {
    std::swap(canvas_, saved_);
  }
}

}  // namespace tindrel
