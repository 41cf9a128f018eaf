#include "engine/gif/FrameDecoder.h"

#include <algorithm>

#include "engine/base/CanvasClip.h"
#include "engine/gif/DecodeAhead.h"
#include "engine/io/DecodeAheadWanted.h"

namespace tindrel {

FrameDecoder::FrameDecoder(const GifFile& file) : file_(file), scratch_(file) {}

FrameDecoder::~FrameDecoder() = default;

bool FrameDecoder::yieldsAllPixels(std::size_t index, std::uint32_t visibleRows) {
  const GifFrameRecord frame = file_.frame(index);
  const std::uint64_t needed =
      std::uint64_t(storedRowsNeeded(frame, std::min<std::uint32_t>(visibleRows, frame.height))) *
      frame.width;
  return needed > 0 && soundPixels(file_, index, needed, scratch_) >= needed;
}

// In a walk in order this thread decodes every other frame and the second thread the ones
// between, so the next one it should start is the one after the frame this thread does next.
void FrameDecoder::decodeNextAhead(std::size_t index, bool forward, bool decodedAhead) {
  if (!aheadAllowed_ || !decodeAheadWanted())
    return;
  const std::size_t distance = decodedAhead ? 2 : 1;
  if (forward ? index + distance >= file_.frameCount() : index < distance)
    return;
  const std::size_t next = forward ? index + distance : index - distance;
  // As the composition will ask for it; a frame wholly outside the canvas is never decoded.
  const CanvasClip clip = clipToCanvas(file_.frame(next), file_.width(), file_.height());
  if (clip.empty())
    return;
  if (!ahead_)
    ahead_ = std::make_unique<DecodeAhead>(file_);
  ahead_->start(next, clip.rows());
}

void FrameDecoder::decode(std::size_t index, std::uint32_t visibleRows, RowSink& sink) {
  const GifFrameRecord frame = file_.frame(index);
  if (frame.width == 0 || visibleRows == 0)
    return;
  const bool forward = lastDecoded_ != SIZE_MAX && index == lastDecoded_ + 1;
  const bool backward = lastDecoded_ != SIZE_MAX && index + 1 == lastDecoded_;
  lastDecoded_ = index;

  const std::uint32_t storedRows =
      storedRowsNeeded(frame, std::min<std::uint32_t>(visibleRows, frame.height));
  const bool decodedAhead = ahead_ && ahead_->take(index, visibleRows, sink);
  if (forward || backward)
    decodeNextAhead(index, forward, decodedAhead);
  const std::uint64_t pixels =
      soundPixelsDecoding(file_, index, std::uint64_t(storedRows) * frame.width, scratch_);
  if (pixels == 0)
    return;
  ++decodeCount_;
  if (!decodedAhead)
    readFrameRows(file_, index, storedRows, visibleRows, pixels, scratch_, sink);
}

}  // namespace tindrel
