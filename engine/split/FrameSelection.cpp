/*
 * Turns a comma-separated list of frame numbers and ranges into the frames to write. Parsing keeps
 * the items as inclusive ranges, in the order given. Picking marks them against the image's real
 * frame count, so overlaps collapse and the result ascends whatever the order of the text.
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
  // Eighteen digits stay below 10^18, so with a 64-bit size_t neither this sum nor the later *last
  // + 1 overflows.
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
  // With <=, empty text or a trailing comma, as in "1,", still yields an empty item, which is
  // refused.
  while (start <= text.size()) {
    std::size_t comma = text.find(',', start);
    if (comma == std::string::npos)
      comma = text.size();
    const std::string item = text.substr(start, comma - start);
    const std::size_t dash = item.find('-');
    std::size_t first = 0;
    std::size_t last = 0;
    if (dash == std::string::npos) {
      if (!parseIndex(item, &first))
        return badList("\"" + item + "\" is not a frame number or range");
      selection.ranges_.push_back({first, first});
    } else if (!parseIndex(item.substr(0, dash), &first)) {
      return badList("\"" + item + "\" is not a frame number or range");
    } else if (dash + 1 == item.size()) {
      // An open range such as "7-" runs to the image's last frame.
      selection.ranges_.push_back({first, std::nullopt});
    } else if (!parseIndex(item.substr(dash + 1), &last) || last < first) {
      return badList("\"" + item + "\" is not a frame number or range");
    } else {
      selection.ranges_.push_back({first, last});
    }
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
  std::vector<bool> chosen(frameCount, false);
  for (const auto& [first, last] : ranges_) {
    // Ends are inclusive, hence the + 1: 2-5 of a 4-frame image gives end 4 and marks 2 and 3.
    const std::size_t end = std::min(frameCount, last ? *last + 1 : frameCount);
    for (std::size_t i = first; i < end; ++i)
      chosen[i] = true;
  }
  for (std::size_t i = 0; i < frameCount; ++i) {
    if (chosen[i])
      frames.append(i);
  }
  return frames;
}

}  // namespace tindrel
