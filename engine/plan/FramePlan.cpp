#include "tindrel/FramePlan.h"

namespace tindrel {

Result parseDuplicates(const std::string& text, Duplicates* out) {
  if (text == "keep")
    *out = Duplicates::Keep;
  else if (text == "merge")
    *out = Duplicates::Merge;
  else if (text == "once")
    *out = Duplicates::Once;
  else
    return Result::failure(ErrorKind::NotAnImage, "keep, merge or once, not \"" + text + "\"");
  return Result::success();
}

}  // namespace tindrel
