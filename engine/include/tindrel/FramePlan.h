#pragma once

#include <string>

#include "tindrel/FrameEncoding.h"
#include "tindrel/FrameNameTemplate.h"
#include "tindrel/FrameSelection.h"
#include "tindrel/Result.h"
#include "tindrel/SheetOptions.h"

namespace tindrel {

// Last to first is the window's order; tindrel-split walks first to last, which holds no
// encoded files back (a stop then leaves the first frames).
enum class SplitOrder { LastToFirst, FirstToLast };

// Frames with equal pictures (every RGBA byte): each written as its own file (Keep), one file for
// a run of consecutive equal frames (Merge), or one file per distinct picture (Once). frames.json
// lists every frame either way, each with the file that holds its picture.
enum class Duplicates { Keep, Merge, Once };

// "keep", "merge" or "once"; anything else is refused with the choices.
Result parseDuplicates(const std::string& text, Duplicates* out);
// The text parseDuplicates reads.
const char* duplicatesName(Duplicates duplicates);

// Which frames a split writes and under which names; by default every frame as <i>.png.
struct FramePlan {
  FrameSelection frames;
  FrameNameTemplate names;
  Duplicates duplicates = Duplicates::Keep;
  FrameEncoding encoding;  // the files' format
  SheetOptions sheet;
};

// The names a plan's format gives by default: "{i}.png", "{i}.webp", "{i}.jpg".
FrameNameTemplate defaultNamesFor(FrameFormat format);
// A name template must end in its format's extension (".jpeg" too for JPEG), so that a file's
// name never says another format than its bytes.
Result namesFitFormat(const FramePlan& plan);

}  // namespace tindrel
