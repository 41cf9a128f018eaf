#include "engine/record/RecordWriting.h"

#include "engine/io/AtomicFile.h"
#include "engine/record/RecordPieces.h"
#include "tindrel/OutputNamer.h"

namespace tindrel {

Result writeFramesRecord(const std::string& folder, const FramesRecord& record) {
  return writeFramesRecord(folder, record,
                           {record.frames.size(), [&](std::size_t i) { return record.frames[i]; }});
}

Result writeFramesRecord(const std::string& folder,
                         const FramesRecord& head,
                         const FramesRecordList& frames) {
  RecordPieces pieces(head, frames);
  return writeFileAtomically(OutputNamer::join(folder, FramesRecord::kFileName),
                             [&](std::string& text) { return pieces.next(text); });
}

Result writeFramesRecordIn(int folder, const FramesRecord& head, const FramesRecordList& frames) {
  RecordPieces pieces(head, frames);
  return writeFileAtomicallyIn(folder, FramesRecord::kFileName,
                               [&](std::string& text) { return pieces.next(text); });
}

}  // namespace tindrel
