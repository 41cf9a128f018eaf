#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/compose/FrameImage.h"
#include "engine/io/Result.h"

namespace tindrel {

class CompletionQueue;
class EncoderPool;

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

  bool complete() const { return written == total; }
};

// Writes frames of one image as PNG files, one frame per step(), in the order of the targets: the
// caller's thread activates and copies each frame, the pool encodes and saves it. The caller may
// do other work between steps (a window handles its events), take the progress, and cancel: no new
// frame is submitted, frames in flight still finish (each save is atomic, so no torn files).
// One thread drives a writer.
class FrameWriter {
 public:
  // `cursor` should be an independentCursor() of the image, so that nobody else moves its frame.
  FrameWriter(FrameImage cursor, std::vector<FrameTarget> targets, EncoderPool& pool);
  ~FrameWriter();  // cancels and waits for the frames in flight
  FrameWriter(const FrameWriter&) = delete;
  FrameWriter& operator=(const FrameWriter&) = delete;

  // True when no frame is left to submit (all submitted, or cancelled).
  bool done() const;
  // Targets handed over so far (written, failed or in flight): the caller can tell which frame a
  // step() submitted.
  std::size_t submitted() const { return next_; }
  // Activates, copies and submits the next frame; blocks only while the pool is full. Reaching a
  // late first frame composes every frame before it: that is done a slice per step (about
  // kApproachPixelsPerStep canvas pixels), so no step takes long for a caller that handles its
  // events between steps. A small image still has its first frame submitted in the first step.
  void step();
  static constexpr std::size_t kApproachPixelsPerStep = std::size_t(1) << 21;
  WriteProgress takeProgress();
  void cancel();
  // Waits for the frames in flight.
  WriteSummary finish();

 private:
  bool approachFirstTarget();
  void record(std::size_t order, FrameFailure failure, WriteProgress* progress);
  void collect(WriteProgress* progress);

  FrameImage cursor_;
  std::vector<FrameTarget> targets_;
  EncoderPool& pool_;
  std::shared_ptr<CompletionQueue> completions_;
  std::size_t next_ = 0;
  std::size_t approached_ = 0;  // frames before the first target composed so far
  bool cancelRequested_ = false;
  std::size_t finished_ = 0;
  WriteSummary summary_;
  std::size_t firstFailureOrder_ = 0;  // position of summary_.firstFailure among the targets
  std::vector<FrameFailure> unreportedFailures_;
};

}  // namespace tindrel
