#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "tindrel/FrameOrder.h"
#include "tindrel/Result.h"

namespace tindrel {

// Which frames of a GIF to write: every frame, or a list of 0-based indices and ranges written
// as "0-9,20,30-" (a range without an end runs to the last frame); a range may take every Nth
// frame from its first: "10-40/2" is 10, 12, …, 40. The same list is applied to GIFs of any
// length: indices past a GIF's last frame select nothing there (a split says which).
class FrameSelection {
 public:
  FrameSelection() = default;  // every frame
  static Result parse(const std::string& text, FrameSelection* out);

  bool all() const { return ranges_.empty(); }
  // The selected frames of a GIF with `frameCount` frames, ascending, each once.
  FrameOrder pick(std::size_t frameCount) const;
  // What the list names past the last frame of such a GIF, in its own notation ("40,16-30/2");
  // empty when nothing. A range open at its end reaches past only when it starts there.
  std::string pastEnd(std::size_t frameCount) const;
  // Fails when the list names no frame of such a GIF: a split of it would write nothing.
  Result namesAFrameOf(std::size_t frameCount) const;

 private:
  struct Range {
    std::size_t first = 0;
    std::optional<std::size_t> last;  // empty: to the end
    std::size_t step = 1;
  };
  std::vector<Range> ranges_;
};

}  // namespace tindrel
