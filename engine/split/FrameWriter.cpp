#include "engine/split/FrameWriter.h"

#include <algorithm>
#include <utility>

#include "engine/split/CompletionQueue.h"
#include "engine/split/EncoderPool.h"

namespace tindrel {

FrameWriter::FrameWriter(FrameImage cursor, std::vector<FrameTarget> targets, EncoderPool& pool)
    : cursor_(std::move(cursor)),
      targets_(std::move(targets)),
      pool_(pool),
      completions_(std::make_shared<CompletionQueue>()),
      spares_(std::make_shared<JobImageSpares>(pool.capacity())) {
  summary_.total = targets_.size();
}

FrameWriter::~FrameWriter() {
  cancel();
  completions_->waitUntilNoneOutstanding();
}

bool FrameWriter::done() const {
  return cancelRequested_ || next_ == targets_.size();
}

// True when the first target is reached (or needs no approach), false when the slice of this
// step is used up. Composing forward costs what a jump to the first target would.
bool FrameWriter::approachFirstTarget() {
  if (next_ != 0)
    return true;
  const std::size_t first = targets_.front().frameIndex;
  if (first >= cursor_.frameCount())
    return true;
  approached_ = std::max(approached_, cursor_.firstFrameComposedFor(first));
  const std::size_t canvasPixels =
      std::max<std::size_t>(1, std::size_t(cursor_.width()) * cursor_.height());
  std::size_t pixels = 0;
  while (approached_ < first) {
    if (pixels >= kApproachPixelsPerStep)
      return false;
    cursor_.selectActiveFrame(approached_++);
    if (!cursor_.activeFrameIndexed())
      (void)cursor_.activeFrame();
    pixels += canvasPixels;
  }
  return true;
}

void FrameWriter::step() {
  if (done() || !approachFirstTarget())
    return;
  const std::size_t order = next_++;
  FrameTarget target = std::move(targets_[order]);
  if (target.frameIndex >= cursor_.frameCount()) {
    // Activating it would leave another frame active and write that one under this name.
    record(order,
           {target.frameIndex, std::move(target.path),
            Result::failure(ErrorKind::NotAnImage,
                            "the image has no frame " + std::to_string(target.frameIndex))},
           nullptr);
    return;
  }
  cursor_.selectActiveFrame(target.frameIndex);
  EncodeJob job;
  job.frameIndex = target.frameIndex;
  job.order = order;
  job.path = std::move(target.path);
  if (const IndexedImage* indexed = cursor_.activeFrameIndexed())
    job.image = spares_->copyOf(*indexed);
  else
    job.image = spares_->copyOf(cursor_.activeFrame());
  job.reportTo = completions_;
  job.spares = spares_;
  pool_.submit(std::move(job));
}

void FrameWriter::record(std::size_t order, FrameFailure failure, WriteProgress* progress) {
  ++finished_;
  ++summary_.failed;
  // First in walk order, not in finishing order, so what is reported does not depend on which
  // worker happened to be quicker.
  if (!summary_.firstFailure || order < firstFailureOrder_) {
    summary_.firstFailure = failure;
    firstFailureOrder_ = order;
  }
  if (progress)
    progress->newFailures.push_back(std::move(failure));
  else
    unreportedFailures_.push_back(std::move(failure));
}

void FrameWriter::collect(WriteProgress* progress) {
  for (EncodeCompletion& completion : completions_->takeAll()) {
    if (completion.result) {
      ++finished_;
      ++summary_.written;
    } else {
      record(completion.order,
             {completion.frameIndex, std::move(completion.path), std::move(completion.result)},
             progress);
    }
  }
}

WriteProgress FrameWriter::takeProgress() {
  WriteProgress progress;
  progress.newFailures = std::exchange(unreportedFailures_, {});
  collect(&progress);
  progress.finished = finished_;
  progress.total = summary_.total;
  return progress;
}

void FrameWriter::cancel() {
  cancelRequested_ = true;
}

WriteSummary FrameWriter::finish() {
  completions_->waitUntilNoneOutstanding();
  collect(nullptr);
  summary_.cancelled = next_ < targets_.size();
  return summary_;
}

}  // namespace tindrel
