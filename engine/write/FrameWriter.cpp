#include "tindrel/FrameWriter.h"

#include <algorithm>
#include <utility>

#include "engine/compose/FrameNeighbour.h"
#include "engine/gif/GifFile.h"
#include "engine/hash/FrameHashMemo.h"
#include "engine/io/AtomicFile.h"
#include "engine/write/CompletionQueue.h"
#include "engine/write/HeldPngs.h"
#include "engine/write/JobImageSpares.h"
#include "tindrel/EncoderPool.h"
#include "tindrel/OutputNamer.h"

namespace tindrel {
namespace {

FrameOrder framesOf(const std::vector<FrameTarget>& targets) {
  FrameOrder frames;
  for (const FrameTarget& target : targets)
    frames.append(target.frameIndex);
  return frames;
}

// The folder part of `path`, "" for a bare file name.
std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

FrameWriter::FrameWriter(ImageFile file,
                         std::vector<FrameTarget> targets,
                         EncoderPool& pool,
                         std::size_t heldPngBytes)
    : FrameWriter(std::move(file),
                  std::make_shared<const std::vector<FrameTarget>>(std::move(targets)),
                  pool,
                  heldPngBytes) {}

// Shared, not moved: the order in which arguments are made is not fixed.
FrameWriter::FrameWriter(ImageFile file,
                         std::shared_ptr<const std::vector<FrameTarget>> targets,
                         EncoderPool& pool,
                         std::size_t heldPngBytes)
    : FrameWriter(
          std::move(file),
          framesOf(*targets),
          [targets](std::size_t order, std::size_t) { return (*targets)[order].path; },
          pool,
          heldPngBytes) {}

FrameWriter::FrameWriter(ImageFile file,
                         FrameOrder frames,
                         PathOf pathOf,
                         EncoderPool& pool,
                         std::size_t heldPngBytes)
    // A walk that only goes forward (descending targets are walked forward too) paints each
    // frame on the last: kept canvases would only cost memory and copies.
    : cursor_(std::move(file),
              frames.rising() || frames.falling() ? 0 : FrameImage::kDefaultCacheBytes),
      frames_(std::move(frames)),
      pathOf_(std::move(pathOf)),
      pool_(pool),
      completions_(std::make_shared<CompletionQueue>()),
      spares_(std::make_shared<JobImageSpares>(pool.capacity())),
      backward_(frames_.falling()) {
  summary_.total = frames_.size();
  if (backward_) {
    walk_ = frames_.size();
    held_ = std::make_unique<HeldPngs>(heldPngBytes, folderOf(targetAt(0).path));
  }
}

FrameWriter::~FrameWriter() {
  cancel();
  completions_->waitUntilNoneOutstanding();
}

void FrameWriter::writeInto(int folder) {
  folder_ = folder;
  if (held_)
    held_->scratchIn(folder);
  if (summary_.facts)
    summary_.facts->makeScratchIn(folder);
}

void FrameWriter::hashPixels() {
  hashPixels_ = true;
  hashMemo_ = std::make_shared<FrameHashMemo>();
  neighbour_ = std::make_unique<FrameNeighbour>();
  summary_.facts =
      std::make_shared<FrameFacts>(frames_.size() ? folderOf(targetAt(0).path) : std::string());
  if (folder_ >= 0)
    summary_.facts->makeScratchIn(folder_);
}

bool FrameWriter::done() const {
  if (backward_)
    return cancelRequested_ || endedAtDamage_ || written_ == frames_.size();
  return cancelRequested_ || endedAtDamage_ || next_ == frames_.size();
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
  while (approached_ < frame && !endedAtDamage_) {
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
  (void)endsAtDamage(frame);
}

// Copies the frame of target `order` into a job for the pool; false when it has no such frame
// (then it is recorded as failed) or the GIF could not be read (then the writer stops).
bool FrameWriter::submit(std::size_t order, bool toMemory) {
  FrameTarget target = targetAt(order);  // its path moves into the job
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
  job.folder = folder_;
  const IndexedImage* indexed = cursor_.activeFrameIndexed();
  const RgbaImage* rgba = indexed ? nullptr : &cursor_.activeFrame();
  if (endsAtDamage(target.frameIndex))
    return false;
  if (indexed)
    job.image = spares_->copyOf(*indexed);
  else
    job.image = spares_->copyOf(*rgba);
  // Made from bytes the file no longer held: not worth a file, and nothing after it is either.
  if (const auto& gif = cursor_.file().gif(); gif && gif->source().failed()) {
    summary_.readFailure = gif->source().failure();
    cancelRequested_ = true;
    return false;
  }
  // On this thread, which has the frame before at hand: a copy and a compare.
  if (neighbour_)
    neighbour_->next(target.frameIndex, cursor_, [this](std::size_t frame, std::uint64_t count) {
      summary_.facts->setChangedPixels(frame, count);
    });
  job.reportTo = completions_;
  job.spares = spares_;
  job.hashPixels = hashPixels_;
  job.hashMemo = hashMemo_;
  job.encoding = fileEncoding_;
  if (toMemory) {
    job.encodedTo = std::make_shared<std::vector<std::uint8_t>>();
    encoding_[order] = job.encodedTo;
  }
  if (encodeHere_ && encodeHere_())
    pool_.encodeHere(std::move(job));
  else
    pool_.submit(std::move(job));
  return true;
}

// True when composing up to `frame` met a frame that does not decode: the walk ends there.
bool FrameWriter::endsAtDamage(std::size_t frame) {
  const std::size_t damaged = cursor_.firstUndecodable();
  if (damaged > frame)
    return false;
  summary_.undecodableFrom = damaged;
  endedAtDamage_ = true;
  return true;
}

void FrameWriter::step() {
  if (done())
    return;
  if (backward_) {
    stepBackward();
    return;
  }
  if (next_ == 0 && (!approach(frames_[0]) || done()))
    return;
  submit(next_++, false);
}

// Walks every frame forward, encoding each into the held files, then writes them in the
// targets' order.
void FrameWriter::stepBackward() {
  collect(nullptr);
  if (walk_ > 0) {
    if (walk_ == frames_.size() && !approach(frames_[walk_ - 1]))
      return;
    --walk_;
    submit(walk_, true);
    return;
  }
  writeHeld();
}

void FrameWriter::writeHeld() {
  const std::size_t order = written_++;
  while (encoding_.count(order) != 0) {
    completions_->waitForAny();
    collect(nullptr);
  }
  if (!held_->holds(order))
    return;  // failed, and recorded so
  std::vector<std::uint8_t> png;
  FrameTarget target = targetAt(order);
  Result result = held_->take(order, png);
  if (result)
    result = folder_ < 0 ? writeFileAtomically(target.path, png.data(), png.size())
                         : writeFileAtomicallyIn(folder_, OutputNamer::fileNameOf(target.path),
                                                 png.data(), png.size());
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
    if (completion.pixels.known && summary_.facts)
      summary_.facts->setHash(completion.frameIndex, completion.pixels);
    const auto encoded = encoding_.find(completion.order);
    if (encoded != encoding_.end()) {
      std::shared_ptr<std::vector<std::uint8_t>> png = std::move(encoded->second);
      encoding_.erase(encoded);
      if (completion.result) {
        held_->hold(completion.order, std::move(*png));
        continue;
      }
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
  summary_.cancelled =
      !endedAtDamage_ && (backward_ ? written_ < frames_.size() : next_ < frames_.size());
  return summary_;
}

}  // namespace tindrel
