#include "engine/split/FrameWriter.h"

#include <algorithm>
#include <utility>

#include "engine/gif/GifFile.h"
#include "engine/io/AtomicFile.h"
#include "engine/split/CompletionQueue.h"
#include "engine/split/EncoderPool.h"
#include "engine/split/JobImageSpares.h"

namespace tindrel {
namespace {

bool framesAscend(const std::vector<std::size_t>& frames) {
  for (std::size_t i = 1; i < frames.size(); ++i) {
    if (frames[i] <= frames[i - 1])
      return false;
  }
  return true;
}

bool framesDescend(const std::vector<std::size_t>& frames) {
  if (frames.size() < 2)
    return false;
  for (std::size_t i = 1; i < frames.size(); ++i) {
    if (frames[i] >= frames[i - 1])
      return false;
  }
  return true;
}

std::vector<std::size_t> framesOf(const std::vector<FrameTarget>& targets) {
  std::vector<std::size_t> frames;
  frames.reserve(targets.size());
  for (const FrameTarget& target : targets)
    frames.push_back(target.frameIndex);
  return frames;
}

}  // namespace

FrameWriter::FrameWriter(std::shared_ptr<const GifFile> file,
                         std::vector<FrameTarget> targets,
                         EncoderPool& pool,
                         std::size_t heldPngBytes)
    : FrameWriter(std::move(file),
                  std::make_shared<const std::vector<FrameTarget>>(std::move(targets)),
                  pool,
                  heldPngBytes) {}

// Shared, not moved: the order in which arguments are made is not fixed.
FrameWriter::FrameWriter(std::shared_ptr<const GifFile> file,
                         std::shared_ptr<const std::vector<FrameTarget>> targets,
                         EncoderPool& pool,
                         std::size_t heldPngBytes)
    : FrameWriter(
          std::move(file),
          framesOf(*targets),
          [targets](std::size_t order, std::size_t) { return (*targets)[order].path; },
          pool,
          heldPngBytes) {}

FrameWriter::FrameWriter(std::shared_ptr<const GifFile> file,
                         std::vector<std::size_t> frames,
                         PathOf pathOf,
                         EncoderPool& pool,
                         std::size_t heldPngBytes)
    // A walk that only goes forward paints each frame on the last: kept canvases would only
    // cost memory.
    : cursor_(std::move(file), framesAscend(frames) ? 0 : FrameCursor::kDefaultCacheBytes),
      frames_(std::move(frames)),
      pathOf_(std::move(pathOf)),
      pool_(pool),
      completions_(std::make_shared<CompletionQueue>()),
      spares_(std::make_shared<JobImageSpares>(pool.capacity())),
      backward_(framesDescend(frames_)) {
  summary_.total = frames_.size();
  if (backward_) {
    settled_.assign(frames_.size(), false);
    held_.emplace(frames_.size(), heldPngBytes);
    passEnd_ = walk_ = frames_.size();
    held_->startPass(passEnd_);
  }
}

FrameWriter::~FrameWriter() {
  cancel();
  completions_->waitUntilNoneOutstanding();
}

bool FrameWriter::done() const {
  if (backward_)
    return cancelRequested_ || written_ == frames_.size();
  return cancelRequested_ || next_ == frames_.size();
}

// True when `frame` is reached (or needs no approach), false when the slice of this step is used
// up. Composing forward costs what a jump to the frame would.
bool FrameWriter::approach(std::size_t frame) {
  if (frame >= cursor_.frameCount())
    return true;
  approached_ = std::max(approached_, cursor_.firstFrameComposedFor(frame));
  const std::size_t canvasPixels =
      std::max<std::size_t>(1, std::size_t(cursor_.width()) * cursor_.height());
  std::size_t pixels = 0;
  while (approached_ < frame) {
    if (pixels >= kApproachPixelsPerStep)
      return false;
    composeOnly(approached_++);
    pixels += canvasPixels;
  }
  return true;
}

// Moves the cursor to `frame` and composes it, writing nothing: later frames are painted on it.
void FrameWriter::composeOnly(std::size_t frame) {
  cursor_.selectActiveFrame(frame);
  if (!cursor_.activeFrameIndexed())
    (void)cursor_.activeFrame();
}

// Copies the frame of target `order` into a job for the pool; false when it has no such frame
// (then it is recorded as failed) or the GIF could not be read (then the writer stops).
bool FrameWriter::submit(std::size_t order, bool toMemory) {
  const FrameTarget target = targetAt(order);
  if (target.frameIndex >= cursor_.frameCount()) {
    // Activating it would leave another frame active and write that one under this name.
    record(order,
           {target.frameIndex, target.path,
            Result::failure(ErrorKind::NotAnImage,
                            "the image has no frame " + std::to_string(target.frameIndex))},
           nullptr);
    return false;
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
  // Made from bytes the file no longer held: not worth a file, and nothing after it is either.
  const SourceFile& source = cursor_.file()->source();
  if (source.failed()) {
    summary_.readFailure = source.failure();
    cancelRequested_ = true;
    return false;
  }
  job.reportTo = completions_;
  job.spares = spares_;
  if (toMemory) {
    job.encodedTo = std::make_shared<std::vector<std::uint8_t>>();
    encoding_[order] = job.encodedTo;
  }
  pool_.submit(std::move(job));
  return true;
}

void FrameWriter::step() {
  if (done())
    return;
  if (backward_) {
    stepBackward();
    return;
  }
  if (next_ == 0 && !approach(frames_.front()))
    return;
  submit(next_++, false);
}

// Walks the pass forward, then writes its files in the targets' order; then plans the next pass
// from the first position not written.
void FrameWriter::stepBackward() {
  collect(nullptr);
  if (walk_ > passBegin_) {
    if (walk_ == passEnd_ && !approach(frames_[walk_ - 1]))
      return;
    planFirstPass();
    --walk_;
    if (walk_ >= held_->keptBelow()) {
      composeOnly(frames_[walk_]);  // left to a later pass: composed on the way, not encoded
      return;
    }
    if (!settled_[walk_] && !submit(walk_, true))
      settled_[walk_] = true;
    return;
  }
  if (written_ < held_->keptBelow()) {
    writeHeld();
    return;
  }
  // The rest of this pass did not fit: encode it again.
  passBegin_ = written_;
  passEnd_ = walk_ = held_->passEnd(passBegin_);
  held_->startPass(passEnd_);
  approached_ = 0;
}

// The first pass walks every frame before it knows how large their files are. Once the first
// few sizes are in, the frames whose files would not fit are left to the next pass instead of
// being encoded now and dropped later (which made a long GIF encode most frames twice).
void FrameWriter::planFirstPass() {
  constexpr std::size_t kSizeSamples = 8;
  if (firstPassPlanned_ || passBegin_ != 0 || held_->sizesSeen() < kSizeSamples)
    return;
  firstPassPlanned_ = true;
  held_->leaveFrom(held_->passEnd(passBegin_));
}

void FrameWriter::writeHeld() {
  const std::size_t order = written_;
  while (!settled_[order] && encoding_.count(order) != 0) {
    completions_->waitForAny();
    collect(nullptr);
  }
  if (order >= held_->keptBelow())
    return;  // dropped meanwhile: the next pass encodes it again
  ++written_;
  if (settled_[order])
    return;  // failed, and recorded so
  settled_[order] = true;
  const std::vector<std::uint8_t> png = held_->take(order);
  FrameTarget target = targetAt(order);
  Result result = writeFileAtomically(target.path, png.data(), png.size());
  if (result) {
    ++finished_;
    ++summary_.written;
  } else {
    record(order, {target.frameIndex, target.path, std::move(result)}, nullptr);
  }
}

FrameTarget FrameWriter::targetAt(std::size_t order) const {
  return {frames_[order], pathOf_(order, frames_[order])};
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
    const auto encoded = encoding_.find(completion.order);
    if (encoded != encoding_.end()) {
      std::shared_ptr<std::vector<std::uint8_t>> png = std::move(encoded->second);
      encoding_.erase(encoded);
      if (completion.result) {
        held_->hold(completion.order, std::move(*png));
        continue;
      }
      if (settled_[completion.order])
        continue;  // failed in an earlier pass too
      settled_[completion.order] = true;
    } else if (completion.result) {
      ++finished_;
      ++summary_.written;
      continue;
    }
    record(completion.order,
           {completion.frameIndex, std::move(completion.path), std::move(completion.result)},
           progress);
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
  summary_.cancelled = backward_ ? written_ < frames_.size() : next_ < frames_.size();
  return summary_;
}

}  // namespace tindrel
