#pragma once

#include <cstddef>
#include <string>

#include "engine/record/FramesRecord.h"

namespace tindrel {

// One frame as frames.json lists it: a JSON object on one line.
std::string framesRecordFrameText(const FramesRecordFrame& frame);

// frames.json's text a piece at a time: the head, the frames about 64 KiB at once, the end.
// next() appends the next piece to `text`; false once that was the last.
class RecordPieces {
 public:
  RecordPieces(const FramesRecord& head, const FramesRecordList& frames)
      : head_(head), frames_(frames) {}

  bool next(std::string& text);

 private:
  static constexpr std::size_t kPieceBytes = std::size_t(64) << 10;

  void appendHead(std::string& text) const;

  const FramesRecord& head_;
  const FramesRecordList& frames_;
  bool started_ = false;
  std::size_t next_ = 0;
};

}  // namespace tindrel
