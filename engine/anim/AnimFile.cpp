#include "engine/anim/AnimFile.h"

#include "engine/io/Limits.h"
#include "tindrel/PlayedDelay.h"

namespace tindrel {

std::uint32_t AnimFile::framePlayedDelayMs(std::size_t index) const {
  if (index >= frames_.size())
    return 0;
  return frames_[index].playedDelayMs.value_or(playedDelayMs(frames_[index].delayMs));
}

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
  return tindrel::checkFramePixels(frames_.size(), width_, height_, bytes_.size());
}

Result AnimFile::keepDecodableFrames(std::string& damage, const std::string& nothingLeft) {
  if (const Result bounded = checkFramePixels(); !bounded)
    return bounded;
  dropFramesFromFirstUndecodable(damage);
  if (frames_.empty())
    return Result::failure(ErrorKind::NotAnImage,
                           nothingLeft + (damage.empty() ? "" : ": " + damage));
  return Result::success();
}

}  // namespace tindrel
