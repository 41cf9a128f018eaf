#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "engine/gif/FrameDecoder.h"
#include "engine/gif/GifFile.h"

namespace tindrel {

// Where composing a frame starts: the clear canvas (from frame 0, or from a frame that paints
// everything), a kept canvas, or the canvas as it is.
struct MovePlan {
  enum From { Clear, Kept, Current } from;
  std::size_t first;  // first frame painted
};

// Chooses how to reach a frame with the least painting, and knows which frames paint the whole
// canvas (learnt from painting them, or before that guessed from what the file tells).
class MovePlanner {
 public:
  static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

  MovePlanner(const GifFile& file, FrameDecoder& decoder);

  // Paint from whichever needs the fewest frames: the canvas showing `at` (kNone: nothing
  // shown), the kept canvas of frame `kept`, the latest frame that paints everything, or the
  // start.
  MovePlan plan(std::size_t target, std::size_t at, std::optional<std::size_t> kept);

  // Whether starting at `frame` from the clear canvas was a guess not yet proven by painting.
  bool isGuess(std::size_t frame) const { return keyFrames_[frame] == KeyFrame::Unknown; }
  // What painting `frame` showed.
  void learn(std::size_t frame, bool paintedAll) {
    keyFrames_[frame] = paintedAll ? KeyFrame::Yes : KeyFrame::No;
  }
  bool paintedAll(std::size_t frame) const { return keyFrames_[frame] == KeyFrame::Yes; }

 private:
  enum class KeyFrame : std::uint8_t { Unknown, Yes, No };

  bool paintsEverything(std::size_t frame);

  const GifFile& file_;
  FrameDecoder& decoder_;
  std::vector<KeyFrame> keyFrames_;
};

}  // namespace tindrel
