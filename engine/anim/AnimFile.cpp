#include "engine/anim/AnimFile.h"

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

}  // namespace tindrel
