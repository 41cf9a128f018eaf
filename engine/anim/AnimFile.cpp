#include "engine/anim/AnimFile.h"

#include <algorithm>

#include "engine/io/Limits.h"

namespace tindrel {

void AnimFile::dropFramesFromFirstUndecodable(std::string& why) {
  RgbaImage scratch;
  for (std::size_t i = 0; i < frames_.size(); ++i) {
    std::uint32_t rows = 0;
    decodeFrame(i, scratch, rows);
    if (rows < frames_[i].height) {
      frames_.resize(i);
      why = "frame " + std::to_string(i) + " does not decode (its data is damaged)";
      return;
    }
  }
}

Result AnimFile::checkFramePixels() const {
  const std::uint64_t canvas = std::uint64_t(width_) * height_;
  if (!tooManyFramePixels(frames_.size(), canvas, bytes_.size()))
    return Result::success();
  const std::uint64_t allowed =
      std::max<std::uint64_t>(kFreeFramePixels, std::uint64_t(bytes_.size()) * kFramePixelsPerByte);
  return Result::failure(
      ErrorKind::TooLarge,
      "too many frames for the file's size: " + std::to_string(frames_.size()) + " frames of " +
          std::to_string(width_) + " \u00d7 " + std::to_string(height_) + " pixels from " +
          std::to_string(bytes_.size()) + " bytes, at most " + std::to_string(allowed / canvas));
}

}  // namespace tindrel
