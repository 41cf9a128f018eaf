/*
 * Names frame files from a template with one numbered placeholder, and finds the frame index back
 * from a name. parse() splits the template into the text before and after the braces, a minimum
 * width and the number the first frame gets. nameOf() joins these around the number, and indexOf()
 * undoes that, calling nameOf() to confirm its answer, so the two cannot disagree.
 */
#include "tindrel/FrameNameTemplate.h"

#include <utility>

namespace tindrel {
namespace {

constexpr std::size_t kMaxWidth = 20;  // digits of the largest 64-bit index

Result badTemplate(const std::string& text, const std::string& why) {
  return Result::failure(ErrorKind::NotAnImage, "bad name template \"" + text + "\": " + why);
}

// "i", "i:0N", "n" or "n:0N", the inside of a placeholder; "n" numbers from 1.
bool parsePlaceholder(const std::string& inside, std::size_t* width, std::size_t* first) {
  if (inside.empty() || (inside[0] != 'i' && inside[0] != 'n'))
    return false;
  *first = inside[0] == 'n' ? 1 : 0;
  if (inside.size() == 1) {
    *width = 0;
    return true;
  }
  if (inside.size() < 4 || inside.compare(1, 2, ":0") != 0)
    return false;
  std::size_t value = 0;
  for (std::size_t k = 3; k < inside.size(); ++k) {
    if (inside[k] < '0' || inside[k] > '9')
      return false;
    value = value * 10 + std::size_t(inside[k] - '0');
    // Checked after each digit, so a long row of digits is refused before the value can overflow.
    if (value > kMaxWidth)
      return false;
  }
  *width = value;
  return value > 0;
}

}  // namespace

Result FrameNameTemplate::parse(const std::string& text, FrameNameTemplate* out) {
  if (text.find('/') != std::string::npos)
    return badTemplate(text, "a frame name cannot hold a folder separator");
  const std::size_t open = text.find('{');
  if (open == std::string::npos)
    return badTemplate(text, "it needs {i}, {i:0N}, {n} or {n:0N} for the frame number");
  const std::size_t close = text.find('}', open);
  FrameNameTemplate result;
  if (close == std::string::npos ||
      !parsePlaceholder(text.substr(open + 1, close - open - 1), &result.width_, &result.first_))
    return badTemplate(text, "only {i}, {i:0N}, {n} and {n:0N} may stand in braces");
  result.before_ = text.substr(0, open);
  result.after_ = text.substr(close + 1);
  // The first { was taken as the placeholder's, so a second pair, or a stray brace on either side,
  // turns up in one of these parts.
  if (result.before_.find_first_of("{}") != std::string::npos ||
      result.after_.find_first_of("{}") != std::string::npos)
    return badTemplate(text, "only one placeholder is allowed");
  result.text_ = text;
  *out = std::move(result);
  return Result::success();
}

// The width is a minimum, never a cut: "f{n:03}.png" names index 6 "f007.png" and index 999
// "f1000.png".
std::string FrameNameTemplate::nameOf(std::size_t frameIndex) const {
  std::string digits = std::to_string(frameIndex + first_);
  if (digits.size() < width_)
    digits.insert(0, width_ - digits.size(), '0');
  return before_ + digits + after_;
}

std::optional<std::size_t> FrameNameTemplate::indexOf(const std::string& name) const {
  // The name must be longer than both fixed parts together. That leaves at least one character for
  // the number and keeps the two parts from matching the same characters.
  if (name.size() <= before_.size() + after_.size() ||
      name.compare(0, before_.size(), before_) != 0 ||
      name.compare(name.size() - after_.size(), after_.size(), after_) != 0)
    return std::nullopt;
  const std::string digits =
      name.substr(before_.size(), name.size() - before_.size() - after_.size());
  if (digits.size() > kMaxWidth)
    return std::nullopt;
  std::size_t number = 0;
  for (char digit : digits) {
    if (digit < '0' || digit > '9')
      return std::nullopt;
    // Twenty digits can exceed 64 bits and wrap round. The comparison with nameOf() below then
    // fails, because the wrapped number does not print as the same digits.
    number = number * 10 + std::size_t(digit - '0');
  }
  if (number < first_)
    return std::nullopt;
  // "007.png" is not what "{i}.png" names frame 7.
  const std::size_t index = number - first_;
  if (nameOf(index) != name)
    return std::nullopt;
  return index;
}

}  // namespace tindrel
