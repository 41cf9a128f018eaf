#include "engine/record/RecordWriting.h"

#include <unistd.h>

#include "engine/io/AtomicFile.h"
#include "engine/record/RecordPieces.h"
#include "tindrel/OutputNamer.h"

namespace tindrel {
namespace {

// A record that lacks what a frame held would vouch for less than the split wrote: without it
// the folder is an unfinished split, as after any other failure to write the record.
template <typename Remove>
Result takenBackUnlessWhole(const Result& written, const FramesRecordList& frames, Remove remove) {
  if (!written || !frames.whole)
    return written;
  Result whole = frames.whole();
  if (!whole)
    remove();
  return whole;
}

}  // namespace

Result writeFramesRecord(const std::string& folder, const FramesRecord& record) {
  return writeFramesRecord(folder, record,
                           {record.frames.size(), [&](std::size_t i) { return record.frames[i]; }});
}

Result writeFramesRecord(const std::string& folder,
                         const FramesRecord& head,
                         const FramesRecordList& frames) {
  RecordPieces pieces(head, frames);
  const std::string path = OutputNamer::join(folder, FramesRecord::kFileName);
  const Result written =
      writeFileAtomically(path, [&](std::string& text) { return pieces.next(text); });
  return takenBackUnlessWhole(written, frames, [&] { ::unlink(path.c_str()); });
}

Result writeFramesRecordIn(int folder, const FramesRecord& head, const FramesRecordList& frames) {
  RecordPieces pieces(head, frames);
  const Result written = writeFileAtomicallyIn(
      folder, FramesRecord::kFileName, [&](std::string& text) { return pieces.next(text); });
  return takenBackUnlessWhole(written, frames,
                              [&] { ::unlinkat(folder, FramesRecord::kFileName, 0); });
}

}  // namespace tindrel
