#include "engine/record/RecordOneLine.h"

#include "engine/record/RecordPieces.h"

namespace tindrel {

std::string framesRecordLine(const FramesRecord& record) {
  const FramesRecordList frames{record.frames.size(),
                                [&](std::size_t i) { return record.frames[i]; }};
  RecordPieces pieces(record, frames);
  // Each piece is taken fresh: next() adds nothing to one that is already full.
  std::string text;
  std::string piece;
  for (bool more = true; more;) {
    piece.clear();
    more = pieces.next(piece);
    text += piece;
  }
  // Line breaks fall only between members (strings have theirs escaped): drop each with the
  // indentation after it.
  std::string line;
  line.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n') {
      line += text[i];
      continue;
    }
    while (i + 1 < text.size() && text[i + 1] == ' ')
      ++i;
  }
  return line;
}

}  // namespace tindrel
