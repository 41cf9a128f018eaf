/*
 * Fills in a record's pixel hashes and changed-pixel counts in two passes: the first composes the
 * listed frames and hashes them, the second copies the counts it gathered by frame number.
 */
#include "engine/record/RecordPixelHashes.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/compose/FrameNeighbour.h"
#include "engine/hash/FrameHashMemo.h"
#include "tindrel/FrameImage.h"
#include "tindrel/PixelHash.h"

namespace tindrel {

void addPixelHashes(const ImageFile& file, FramesRecord* record) {
  // Walking forward paints each frame on the last: no canvases kept.
  FrameImage cursor(file, 0);
  FrameHashMemo memo;
  FrameNeighbour neighbour;
  std::vector<std::optional<std::uint64_t>> changed;
  for (FramesRecordFrame& frame : record->frames) {
    // A record may list a frame number the file does not have; such an entry is not hashed.
    if (frame.index >= cursor.frameCount())
      continue;
    cursor.selectActiveFrame(frame.index);
    const IndexedImage* indexed = cursor.activeFrameIndexed();
    frame.rgbaXxh128 = (indexed ? memo.hash(*indexed) : pixelHashOf(cursor.activeFrame())).hex();
    neighbour.next(frame.index, cursor, &changed);
  }
  for (FramesRecordFrame& frame : record->frames)
    if (frame.index < changed.size())
      frame.changedPixels = changed[frame.index];
}

}  // namespace tindrel
