#include "engine/compose/MovePlanner.h"

#include "engine/base/CanvasClip.h"

namespace tindrel {

MovePlanner::MovePlanner(const GifFile& file, FrameDecoder& decoder)
    : file_(file), decoder_(decoder), keyFrames_(file.frameCount(), KeyFrame::Unknown) {}

MovePlan MovePlanner::plan(std::size_t target, std::size_t at, std::optional<std::size_t> kept) {
  MovePlan plan{MovePlan::Clear, 0};
  std::size_t best = target + 1;
  if (kept && target - *kept < best) {
    plan = {MovePlan::Kept, *kept + 1};
    best = target - *kept;
  }
  if (at != kNone && at < target && target - at <= best) {
    plan = {MovePlan::Current, at + 1};
    best = target - at;
  }
  for (std::size_t k = target; target - k + 1 < best; --k) {
    // Not one that restores: the frame after it would need the canvas before it.
    if (paintsEverything(k) && file_.frame(k).disposal != 3) {
      plan = {MovePlan::Clear, k};
      break;
    }
    if (k == 0)
      break;
  }
  return plan;
}

// Known from painting it, or, before that, told by the file: an opaque frame over the whole
// canvas whose data yields every pixel. Full-frame video is all such frames, so a walk from
// the last frame back needs no history.
bool MovePlanner::paintsEverything(std::size_t frame) {
  if (keyFrames_[frame] != KeyFrame::Unknown)
    return keyFrames_[frame] == KeyFrame::Yes;
  const GifFrameRecord record = file_.frame(frame);
  const CanvasClip clip = clipToCanvas(record, file_.width(), file_.height());
  return record.transparentIndex < 0 && clip.x0 == 0 && clip.y0 == 0 && clip.x1 == file_.width() &&
         clip.y1 == file_.height() && decoder_.yieldsAllPixels(frame, file_.height());
}

}  // namespace tindrel
