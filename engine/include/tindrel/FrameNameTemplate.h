#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "tindrel/Result.h"

namespace tindrel {

// File names of frames: "{i}" stands for the 0-based index, "{i:04}" for it padded with zeros to
// 4 digits; "{n}" and "{n:04}" for the frame's number from 1, as the window's frame list counts.
// The default "{i}.png" gives the names every split has always had.
class FrameNameTemplate {
 public:
  FrameNameTemplate() = default;
  // Refuses a template without an index (every frame would get one name), one with a folder
  // separator or a brace that is not part of a placeholder.
  static Result parse(const std::string& text, FrameNameTemplate* out);

  std::string nameOf(std::size_t frameIndex) const;
  // The frame a file name stands for, when this template gives exactly that name.
  std::optional<std::size_t> indexOf(const std::string& name) const;
  const std::string& text() const { return text_; }

 private:
  std::string text_ = "{i}.png";
  std::string before_ = "";
  std::string after_ = ".png";
  std::size_t width_ = 0;  // pad to this many digits; 0: as many as needed
  std::size_t first_ = 0;  // the number the first frame gets
};

}  // namespace tindrel
