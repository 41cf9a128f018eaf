#include "engine/split/EncoderPool.h"

#include <algorithm>
#include <exception>
#include <new>
#include <system_error>
#include <type_traits>
#include <utility>
#include <variant>

#include "engine/split/CompletionQueue.h"

namespace tindrel {

unsigned EncoderPool::defaultWorkerCount() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : cores;
}

EncoderPool::EncoderPool(unsigned workers, EncodeFunction encode, std::size_t bytesInFlight)
    : encode_(std::move(encode)),
      capacity_(kJobsPerWorker * (workers == 0 ? defaultWorkerCount() : workers)),
      bytesInFlight_(bytesInFlight) {
  const std::size_t count = capacity_ / kJobsPerWorker;
  workers_.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    try {
      workers_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
      break;  // out of threads (ulimit -u): run with those that started, or none
    }
  }
  capacity_ = kJobsPerWorker * std::max<std::size_t>(1, workers_.size());
}

EncoderPool::~EncoderPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  jobReady_.notify_all();
  for (std::thread& worker : workers_)
    worker.join();
}

void EncoderPool::submit(EncodeJob job) {
  job.reportTo->expectOne();
  if (workers_.empty()) {
    // Not one worker could be started: the calling thread encodes.
    // Encode before the job is moved: the order of evaluating arguments is unspecified.
    Result result = encodeSafely(job);
    complete(std::move(job), std::move(result));
    return;
  }
  const std::size_t bytes = pictureBytes(job);
  std::unique_lock<std::mutex> lock(mutex_);
  placeFree_.wait(lock, [&] {
    return inFlight_ < capacity_ && (inFlight_ == 0 || inFlightBytes_ + bytes <= bytesInFlight_);
  });
  inFlightBytes_ += bytes;
  enqueueLocked(std::move(job));
}

std::size_t EncoderPool::pictureBytes(const EncodeJob& job) {
  return std::visit(
      [](const auto& image) {
        using Image = std::decay_t<decltype(image)>;
        if constexpr (std::is_same_v<Image, IndexedImage>)
          return image.indices.size() + 4 * image.palette.size();
        else
          return image.pixels.size();
      },
      job.image);
}

void EncoderPool::enqueueLocked(EncodeJob job) {
  ++inFlight_;
  queue_.push_back(std::move(job));
  jobReady_.notify_one();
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
      std::unique_lock<std::mutex> lock(mutex_);
      jobReady_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty())
        return;  // stopping, and nothing left to finish
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    const std::size_t bytes = pictureBytes(job);
    Result result = encodeSafely(job);
    std::shared_ptr<CompletionQueue> owner = std::move(job.reportTo);
    if (job.spares)
      job.spares->giveBack(std::move(job.image));
    EncodeCompletion completion{job.frameIndex, job.order, std::move(job.path), std::move(result)};
    job = EncodeJob();  // free the pixels before a new job may come in
    {
      std::lock_guard<std::mutex> lock(mutex_);
      --inFlight_;
      inFlightBytes_ -= bytes;
    }
    placeFree_.notify_one();
    owner->push(std::move(completion));
  }
}

void EncoderPool::complete(EncodeJob job, Result result) {
  if (job.spares)
    job.spares->giveBack(std::move(job.image));
  job.reportTo->push({job.frameIndex, job.order, std::move(job.path), std::move(result)});
}

}  // namespace tindrel
