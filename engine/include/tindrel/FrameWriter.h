#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tindrel/FrameEncoding.h"
#include "tindrel/FrameFacts.h"
#include "tindrel/FrameImage.h"
#include "tindrel/FrameOrder.h"
#include "tindrel/PixelHash.h"
#include "tindrel/Result.h"

namespace tindrel {

class CompletionQueue;
class FrameHashMemo;
class EncoderPool;
class FrameNeighbour;
class HeldPngs;
class JobImageSpares;

struct FrameTarget {
  std::size_t frameIndex = 0;
  std::string path;
};

struct FrameFailure {
  std::size_t frameIndex = 0;
  std::string path;
  Result result;
};

// What finished since the caller last asked.
struct WriteProgress {
  std::size_t finished = 0;  // frames done so far, written or failed
  std::size_t total = 0;
  std::vector<FrameFailure> newFailures;
};

struct WriteSummary {
  std::size_t total = 0;
  std::size_t written = 0;
  std::size_t failed = 0;
  bool cancelled = false;  // some frames were never submitted
  std::optional<FrameFailure> firstFailure;
  // The GIF was found cut, rewritten or unreadable (a PNG, WebP or AVIF is read whole when opened):
  // the frame being made then and every later one were never submitted.
  std::optional<Result> readFailure;
  // A PNG or WebP opened with FrameCheck::byWalk() whose frame of this index did not decode: it
  // and every later target were never submitted (the file ends there). SIZE_MAX: none.
  std::size_t undecodableFrom = SIZE_MAX;
  // With FrameWriter::hashPixels() (else none): each written frame's hash, by frame index; and
  // its count of pixels changed from the frame before it, for frame 0 and each frame submitted
  // right before or after the frame before it (frames.json's changedPixels), by frame index.
  std::shared_ptr<FrameFacts> facts;
};

// Writes frames of one image as PNG files, a small piece of work per step(), in the order of the
// targets: the caller's thread activates and copies each frame, the pool encodes and saves it.
// The caller may do other work between steps (a window handles its events), take the progress,
// and cancel: no new frame is submitted, frames in flight still finish (each save is atomic, so
// no torn files). One thread drives a writer.
//
// Targets whose frames descend (last to first) are not composed in that order, which would
// compose the GIF twice: the walk goes forward, the pool encodes into memory, and the files are
// written from there in the targets' order once the walk is over. Up to kHeldPngBytes of
// encoded files stay in memory; the rest wait in a scratch file beside the first target.
class FrameWriter {
 public:
  static constexpr std::size_t kHeldPngBytes = std::size_t(32) << 20;

  // Walks a cursor of its own over `file` (a GIF, PNG, WebP or AVIF), so that nobody else moves its
  // frame.
  FrameWriter(ImageFile file,
              std::vector<FrameTarget> targets,
              EncoderPool& pool,
              std::size_t heldPngBytes = kHeldPngBytes);
  // The same with each target's path made when it is written (pathOf(position, frame)), so that
  // a million frames do not hold a million paths.
  using PathOf = std::function<std::string(std::size_t order, std::size_t frame)>;
  FrameWriter(ImageFile file,
              FrameOrder frames,
              PathOf pathOf,
              EncoderPool& pool,
              std::size_t heldPngBytes = kHeldPngBytes);
  ~FrameWriter();  // cancels and waits for the frames in flight
  FrameWriter(const FrameWriter&) = delete;
  FrameWriter& operator=(const FrameWriter&) = delete;

  // True when no frame is left to submit (all submitted, or cancelled).
  bool done() const;
  // Targets handed over so far (written, failed or in flight): the caller can tell which frame a
  // step() submitted.
  std::size_t submitted() const { return next_; }
  // Activates, copies and submits the next frame, or writes one held file; blocks only while the
  // pool is full or the next file to write is still being encoded. Reaching a late first frame
  // composes every frame before it: that is done a slice per step (about kApproachPixelsPerStep
  // canvas pixels), so no step takes long for a caller that handles its events between steps. A
  // small image still has its first frame submitted in the first step.
  void step();
  static constexpr std::size_t kApproachPixelsPerStep = std::size_t(1) << 21;
  WriteProgress takeProgress();
  void cancel();
  // Has the workers hash each frame's pixels too (WriteSummary::facts); before step().
  void hashPixels();
  // Writes each target's file in the opened `folder` (it outlives the writer), wherever that
  // folder has moved and never through a link put in its place; the paths then name the files
  // in reports. Before step().
  void writeInto(int folder);
  // While `when()` holds, each frame is encoded and saved on the calling thread instead of
  // handed to the pool (EncoderPool::encodeHere): for a batch whose walks already keep every
  // core busy, where a hand-off per small frame costs more than the frame. Before step().
  void encodeHereWhile(std::function<bool()> when) { encodeHere_ = std::move(when); }
  // Every frame decoded on the calling thread, none ahead on a second one (FrameImage).
  void decodeOnCallingThread() { cursor_.decodeOnCallingThread(); }
  // The files' format (default PNG); before step(). The hashes stay those of the RGBA frames.
  void setEncoding(const FrameEncoding& encoding) { fileEncoding_ = encoding; }
  // Waits for the frames in flight.
  WriteSummary finish();

 private:
  FrameWriter(ImageFile file,
              std::shared_ptr<const std::vector<FrameTarget>> targets,
              EncoderPool& pool,
              std::size_t heldPngBytes);
  bool approach(std::size_t frame);
  void composeOnly(std::size_t frame);
  bool endsAtDamage(std::size_t frame);
  bool submit(std::size_t order, bool toMemory);
  void stepBackward();
  void writeHeld();
  void record(std::size_t order, FrameFailure failure, WriteProgress* progress);
  void collect(WriteProgress* progress);
  FrameTarget targetAt(std::size_t order) const;

  FrameImage cursor_;
  FrameOrder frames_;  // the targets' frames, in their order
  PathOf pathOf_;
  int folder_ = -1;
  EncoderPool& pool_;
  std::function<bool()> encodeHere_;
  std::shared_ptr<CompletionQueue> completions_;
  std::shared_ptr<JobImageSpares> spares_;
  std::size_t next_ = 0;
  std::size_t approached_ = 0;  // frames before the first frame to submit composed so far
  // Descending targets: the walk goes forward (walk_ counts down to 0), then the held files are
  // written in order (written_ counts up).
  bool backward_ = false;
  std::size_t walk_ = 0;
  std::size_t written_ = 0;
  std::map<std::size_t, std::shared_ptr<std::vector<std::uint8_t>>> encoding_;
  std::unique_ptr<HeldPngs> held_;
  std::unique_ptr<FrameNeighbour> neighbour_;  // with hashPixels_
  bool cancelRequested_ = false;
  bool endedAtDamage_ = false;  // summary_.undecodableFrom was found
  bool hashPixels_ = false;
  FrameEncoding fileEncoding_;
  std::shared_ptr<FrameHashMemo> hashMemo_;  // shared by the jobs: frames reuse what is unchanged
  std::size_t finished_ = 0;
  WriteSummary summary_;
  std::size_t firstFailureOrder_ = 0;  // position of summary_.firstFailure among the targets
  std::vector<FrameFailure> unreportedFailures_;
};

}  // namespace tindrel
