/*
 * Runs encode jobs on a fixed set of threads, or on the caller's own when there are none. submit()
 * waits until the job count and the picture bytes leave room, then queues the job. A worker in
 * work() takes it, encodes and hashes it, gives the picture back for reuse and pushes a completion
 * to the queue named in the job. A std::exception from the encoder travels in that completion as a
 * failed result.
 */
#include "tindrel/EncoderPool.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/io/UsableCpus.h"
#include "engine/write/CompletionQueue.h"
#include "engine/write/EncodeJob.h"

namespace tindrel {

// The mutex guards the queue, both counts and the stop flag; the thread list is touched only by
// the constructor and the destructor.
struct EncoderPool::Workers {
  std::mutex mutex;
  std::condition_variable jobReady;
  std::condition_variable placeFree;
  std::deque<EncodeJob> queue;
  std::size_t inFlight = 0;       // queued plus being encoded
  std::size_t inFlightBytes = 0;  // their pictures
  bool stopping = false;
  std::vector<std::thread> threads;
};

unsigned EncoderPool::defaultWorkerCount() {
  return usableCpuCount();
}

EncoderPool::EncoderPool(unsigned workers, EncodeFunction encode, std::size_t bytesInFlight)
    : encode_(std::move(encode)),
      capacity_(kJobsPerWorker * (workers == 0 ? defaultWorkerCount() : workers)),
      bytesInFlight_(bytesInFlight),
      workers_(std::make_unique<Workers>()) {
  // capacity_ already holds the requested count times kJobsPerWorker, so dividing gives the count
  // back, with 0 replaced by the default.
  const std::size_t count = capacity_ / kJobsPerWorker;
  workers_->threads.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    try {
      workers_->threads.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
      break;  // out of threads (ulimit -u): run with those that started, or none
    }
  }
  // A null workers_ is what tells submit() and the destructor that there are no threads.
  if (workers_->threads.empty())
    workers_.reset();
  // Room follows the threads that really started: with 3 of 4 running it is 3 * kJobsPerWorker.
  capacity_ = kJobsPerWorker * std::max<std::size_t>(1, workers_ ? workers_->threads.size() : 0);
}

EncoderPool::EncoderPool(CallingThreadOnly, EncodeFunction encode)
    : encode_(std::move(encode)), capacity_(kJobsPerWorker), bytesInFlight_(0) {}

EncoderPool::~EncoderPool() {
  if (!workers_)
    return;
  {
    std::lock_guard<std::mutex> lock(workers_->mutex);
    // Set under the lock, so a worker cannot check the flag, miss the change and then sleep
    // through the notify. Jobs still queued are finished before the joins return.
    workers_->stopping = true;
  }
  workers_->jobReady.notify_all();
  for (std::thread& worker : workers_->threads)
    worker.join();
}

void EncoderPool::encodeHere(EncodeJob job) {
  job.reportTo->expectOne();
  // Encode before the job is moved: the order of evaluating arguments is unspecified.
  Result result = encodeSafely(job);
  complete(std::move(job), std::move(result));
}

void EncoderPool::submit(EncodeJob job) {
  if (!workers_) {
    encodeHere(std::move(job));
    return;
  }
  // Announced before the job is queued, so no worker can report it first, and before the move
  // empties reportTo.
  job.reportTo->expectOne();
  const std::size_t bytes = pictureBytes(job);
  std::unique_lock<std::mutex> lock(workers_->mutex);
  // A picture larger than the whole budget is let in when nothing else is in flight; otherwise it
  // would wait forever. With a budget of 100 bytes and 60 in flight, one of 50 waits, while one of
  // 150 enters once the pool is idle.
  workers_->placeFree.wait(lock, [&] {
    return workers_->inFlight < capacity_ &&
           (workers_->inFlight == 0 || workers_->inFlightBytes + bytes <= bytesInFlight_);
  });
  ++workers_->inFlight;
  workers_->inFlightBytes += bytes;
  workers_->queue.push_back(std::move(job));
  workers_->jobReady.notify_one();
}

std::size_t EncoderPool::pictureBytes(const EncodeJob& job) {
  return std::visit(
      [](const auto& image) {
        using Image = std::decay_t<decltype(image)>;
        // A palette colour counts as 4 bytes: 5000 indices with 256 colours make 5000 + 1024 =
        // 6024.
        if constexpr (std::is_same_v<Image, IndexedImage>)
          return image.indices.size() + 4 * image.palette.size();
        else
          return image.pixels.size();
      },
      job.image);
}

// An exception must not end a worker thread (and with it the program): it becomes a failure.
Result EncoderPool::encodeSafely(const EncodeJob& job) const {
  try {
    return encode_(job);
  } catch (const std::bad_alloc&) {
    return Result::failure(ErrorKind::WriteFailed, "not enough memory");
  } catch (const std::exception& error) {
    return Result::failure(ErrorKind::WriteFailed, error.what());
  }
}

void EncoderPool::work() {
  for (;;) {
    EncodeJob job;
    {
      std::unique_lock<std::mutex> lock(workers_->mutex);
      workers_->jobReady.wait(lock,
                              [this] { return workers_->stopping || !workers_->queue.empty(); });
      if (workers_->queue.empty())
        return;  // stopping, and nothing left to finish
      job = std::move(workers_->queue.front());
      workers_->queue.pop_front();
    }
    // Measured while the job still has its picture, so that the amount taken off below equals what
    // submit() added.
    const std::size_t bytes = pictureBytes(job);
    Result result = encodeSafely(job);
    // The hash needs the pixels, so it comes before giveBack() moves them away.
    const PixelHash hash = pixelHashOfJob(job);
    // Taken out of the job because the queue is still needed after the job is reset.
    std::shared_ptr<CompletionQueue> owner = std::move(job.reportTo);
    if (job.spares)
      job.spares->giveBack(std::move(job.image));
    EncodeCompletion completion{job.frameIndex, job.order, std::move(job.path), std::move(result),
                                hash};
    job = EncodeJob();  // free the pixels before a new job may come in
    {
      std::lock_guard<std::mutex> lock(workers_->mutex);
      --workers_->inFlight;
      workers_->inFlightBytes -= bytes;
    }
    workers_->placeFree.notify_one();
    owner->push(std::move(completion));
  }
}

// The closing steps of work() for a job encoded on the calling thread, which never entered the
// in-flight counts.
void EncoderPool::complete(EncodeJob job, Result result) {
  const PixelHash hash = pixelHashOfJob(job);
  if (job.spares)
    job.spares->giveBack(std::move(job.image));
  job.reportTo->push({job.frameIndex, job.order, std::move(job.path), std::move(result), hash});
}

}  // namespace tindrel
