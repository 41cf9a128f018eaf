#pragma once

#include <memory>
#include <vector>

#include "engine/anim/AnimCursor.h"
#include "engine/anim/AnimFile.h"

namespace tindrel::test {

// Every frame of `file` composed, first to last.
inline std::vector<RgbaImage> composeAll(const std::shared_ptr<const AnimFile>& file) {
  AnimCursor cursor(file);
  std::vector<RgbaImage> frames;
  for (std::size_t i = 0; i < file->frameCount(); ++i)
    frames.push_back(cursor.compose(i));
  return frames;
}

}  // namespace tindrel::test
