/*
 * Helpers for a frame plan's options: the duplicates choice to and from text, the default name
 * template of a format, and the check that a plan's names end in an extension that suits its
 * format.
 */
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

const char* duplicatesName(Duplicates duplicates) {
  switch (duplicates) {
    case Duplicates::Merge:
      return "merge";
    case Duplicates::Once:
      return "once";
    case Duplicates::Keep:
      break;
  }
  return "keep";
}

// The result can be ignored because "{i}" with a plain extension is a valid template. Frames are
// then named from 0 without padding, as in "0.png".
FrameNameTemplate defaultNamesFor(FrameFormat format) {
  FrameNameTemplate names;
  (void)FrameNameTemplate::parse(std::string("{i}") + extensionOf(format), &names);
  return names;
}

// Looking at the template's end is enough: an extension holds no brace, so a match lies wholly
// after the placeholder and every name made from it ends the same way. The comparison is
// case-sensitive, and JPEG alone has a second spelling.
Result namesFitFormat(const FramePlan& plan) {
  const std::string& text = plan.names.text();
  const auto endsWith = [&text](const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
  };
  const std::string extension = extensionOf(plan.encoding.format);
  if (endsWith(extension) || (plan.encoding.format == FrameFormat::Jpeg && endsWith(".jpeg")))
    return Result::success();
  return Result::failure(ErrorKind::NotAnImage,
                         "a " + std::string(formatName(plan.encoding.format)) +
                             " frame's name must end in " + extension + ", not \"" + text + "\"");
}

}  // namespace tindrel
