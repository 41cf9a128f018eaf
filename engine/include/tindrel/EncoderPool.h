#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "tindrel/Result.h"

namespace tindrel {

struct EncodeJob;
Result saveJobFile(const EncodeJob& job);

// Worker threads that encode and save frames handed to them by one decoding thread. At most
// `capacity()` jobs (2 per worker) are queued or being encoded at once, and their pictures take
// at most `bytesInFlight` (one job always may, however large); submit() waits for a free place,
// so memory stays flat however many frames a GIF has and however many workers there are. Each
// finished job goes to the CompletionQueue named in it. When the system refuses threads, the pool
// runs with the workers it could start; with none, submit() encodes in the calling thread.
class EncoderPool {
 public:
  using EncodeFunction = std::function<Result(const EncodeJob&)>;
  static constexpr std::size_t kJobsPerWorker = 2;
  // Pictures of the jobs in flight: 128 MiB is 14 indexed frames of 3000 x 3000, enough to keep
  // every core busy, while 512 jobs of such a GIF (-j 256) would hold gigabytes.
  static constexpr std::size_t kBytesInFlight = std::size_t(128) << 20;
  static unsigned defaultWorkerCount();  // one per CPU the process may use

  // workers == 0 means defaultWorkerCount(). `encode` is replaceable for tests.
  explicit EncoderPool(unsigned workers = 0,
                       EncodeFunction encode = saveJobFile,
                       std::size_t bytesInFlight = kBytesInFlight);
  // No worker at all: submit() encodes on the calling thread, so every frame is done when
  // submit() returns (what tests need to count exactly).
  struct CallingThreadOnly {};
  explicit EncoderPool(CallingThreadOnly, EncodeFunction encode = saveJobFile);
  // Finishes the jobs already submitted, then stops the workers.
  ~EncoderPool();
  EncoderPool(const EncoderPool&) = delete;
  EncoderPool& operator=(const EncoderPool&) = delete;

  // Blocks while the pool is full. The job must name a CompletionQueue.
  void submit(EncodeJob job);
  // Encodes and saves the job on the calling thread, reporting it as the workers would: for a
  // caller whose own thread would otherwise wait (every core already busy with other walks).
  void encodeHere(EncodeJob job);
  std::size_t capacity() const { return capacity_; }

 private:
  struct Workers;

  static std::size_t pictureBytes(const EncodeJob& job);
  static void complete(EncodeJob job, Result result);
  Result encodeSafely(const EncodeJob& job) const;
  void work();

  EncodeFunction encode_;
  std::size_t capacity_;
  std::size_t bytesInFlight_;
  std::unique_ptr<Workers> workers_;  // nullptr: the calling thread encodes
};

}  // namespace tindrel
