/*
 * Reads a frame list such as "0-9/3,12,20-" and applies it to a file of a given length. parse()
 * needs no frame count and keeps each item as a range with a step, where a missing last means up
 * to the end. pick() turns the ranges into frames, while namesAFrameOf() and pastEnd() tell
 * whether the list reaches any frame and which parts of it lie beyond the file.
 */
#include "tindrel/FrameSelection.h"

#include <algorithm>
#include <limits>

namespace tindrel {
namespace {

Result badList(const std::string& why) {
  return Result::failure(ErrorKind::NotAnImage, "bad frame list: " + why);
}

// A decimal number alone, without sign or spaces.
bool parseIndex(const std::string& text, std::size_t* out) {
  // Eighteen digits stay below 10^18, so neither the sum here nor the additions made later with
  // these numbers overflow 64 bits.
  if (text.empty() || text.size() > 18)
    return false;
  std::size_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9')
      return false;
    value = value * 10 + std::size_t(c - '0');
  }
  *out = value;
  return true;
}

}  // namespace

Result FrameSelection::parse(const std::string& text, FrameSelection* out) {
  FrameSelection selection;
  std::size_t start = 0;
  // The <= lets an empty item after a final comma be seen and refused, as is an empty text. After
  // the last item start is one past the size, which ends the loop.
  while (start <= text.size()) {
    std::size_t comma = text.find(',', start);
    if (comma == std::string::npos)
      comma = text.size();
    std::string item = text.substr(start, comma - start);
    // Built before the step is cut off, so that the message quotes the whole item.
    const Result wrong = badList("\"" + item + "\" is not a frame number or range");
    Range range;
    // "first-last/step": every step-th frame of the range.
    if (const std::size_t slash = item.find('/'); slash != std::string::npos) {
      // A step needs a range, so "5/2" is refused, and a step of 0 would keep pick() from ever
      // finishing.
      if (item.find('-') == std::string::npos || !parseIndex(item.substr(slash + 1), &range.step) ||
          range.step == 0)
        return wrong;
      item.resize(slash);
    }
    const std::size_t dash = item.find('-');
    std::size_t last = 0;
    if (dash == std::string::npos) {
      if (!parseIndex(item, &range.first))
        return wrong;
      range.last = range.first;
    } else if (!parseIndex(item.substr(0, dash), &range.first)) {
      return wrong;
    } else if (dash + 1 != item.size()) {
      if (!parseIndex(item.substr(dash + 1), &last) || last < range.first)
        return wrong;
      range.last = last;
    }
    selection.ranges_.push_back(range);
    start = comma + 1;
  }
  *out = std::move(selection);
  return Result::success();
}

FrameOrder FrameSelection::pick(std::size_t frameCount) const {
  FrameOrder frames;
  if (all()) {
    for (std::size_t i = 0; i < frameCount; ++i)
      frames.append(i);
    return frames;
  }
  // Marking first and collecting afterwards gives each frame once and in ascending order, however
  // the items overlap or are arranged: "5,1-3,2" picks 1, 2, 3, 5.
  std::vector<bool> chosen(frameCount, false);
  for (const Range& range : ranges_) {
    // The written last is inclusive, end is not. A range that starts at or past the end marks
    // nothing.
    const std::size_t end = std::min(frameCount, range.last ? *range.last + 1 : frameCount);
    for (std::size_t i = range.first; i < end; i += range.step)
      chosen[i] = true;
  }
  for (std::size_t i = 0; i < frameCount; ++i) {
    if (chosen[i])
      frames.append(i);
  }
  return frames;
}

Result FrameSelection::namesAFrameOf(std::size_t frameCount) const {
  // A range's first frame is always one it names.
  const bool some = std::any_of(ranges_.begin(), ranges_.end(),
                                [&](const Range& range) { return range.first < frameCount; });
  if ((all() && frameCount > 0) || some)
    return Result::success();
  return Result::failure(ErrorKind::NotAnImage,
                         "the frame list names no frame of the file (it has " +
                             std::to_string(frameCount) +
                             (frameCount == 1 ? " frame)" : " frames)"));
}

// Writes the leftover parts in the form parse() reads. With 10 frames "0-20/3" gives "12-20/3":
// the 10 missing frames are rounded up to 4 steps, which lands on 12. An open range that starts
// within the file is skipped, since it asks for nothing beyond the end.
std::string FrameSelection::pastEnd(std::size_t frameCount) const {
  std::string items;
  for (const Range& range : ranges_) {
    std::size_t first = range.first;
    if (first < frameCount) {
      if (!range.last)
        continue;
      // The range's first frame at or past the end.
      first += (frameCount - first + range.step - 1) / range.step * range.step;
    }
    // The next step can jump over the range's end: with 10 frames "0-10/3" would go on at 12, so
    // nothing is past the end.
    if (range.last && first > *range.last)
      continue;
    if (!items.empty())
      items += ',';
    items += std::to_string(first);
    // A single remaining frame is written as a bare number, and then without its step, which
    // parse() would refuse there.
    if (!range.last || *range.last != first)
      items += '-' + (range.last ? std::to_string(*range.last) : std::string());
    if (range.step != 1 && (!range.last || *range.last != first))
      items += '/' + std::to_string(range.step);
  }
  return items;
}

}  // namespace tindrel
