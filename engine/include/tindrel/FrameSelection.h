#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tindrel/FrameOrder.h"
#include "tindrel/Result.h"

namespace tindrel {

// Which frames of a GIF to write: every frame, or a list of 0-based indices and ranges written
// as "0-9,20,30-" (a range without an end runs to the last frame). The same list is applied to
// GIFs of any length: indices past a GIF's last frame select nothing there.
class FrameSelection {
 public:
  FrameSelection() = default;  // every frame
  static Result parse(const std::string& text, FrameSelection* out);

  bool all() const { return ranges_.empty(); }
  // The selected frames of a GIF with `frameCount` frames, ascending, each once.
  FrameOrder pick(std::size_t frameCount) const;

 private:
  // [first, last]; last empty: to the end.
  std::vector<std::pair<std::size_t, std::optional<std::size_t>>> ranges_;
};

}  // namespace tindrel
