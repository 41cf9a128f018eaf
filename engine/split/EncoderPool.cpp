#include "engine/split/EncoderPool.h"

#include <exception>
#include <new>
#include <utility>

#include "engine/split/CompletionQueue.h"

namespace tindrel {

unsigned EncoderPool::defaultWorkerCount() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : cores;
}

EncoderPool::EncoderPool(unsigned workers, EncodeFunction encode)
    : encode_(std::move(encode)),
      capacity_(kJobsPerWorker * (workers == 0 ? defaultWorkerCount() : workers)) {
  const std::size_t count = capacity_ / kJobsPerWorker;
  workers_.reserve(count);
  for (std::size_t i = 0; i < count; ++i)
    workers_.emplace_back([this] { work(); });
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
  std::unique_lock<std::mutex> lock(mutex_);
  placeFree_.wait(lock, [this] { return inFlight_ < capacity_; });
  ++inFlight_;
  queue_.push_back(std::move(job));
  jobReady_.notify_one();
}

// An exception must not end a worker thread (and with it the program): it becomes a failure.
Result EncoderPool::encodeSafely(const EncodeJob& job) const {
  try {
    return encode_(job);
  } catch (const std::bad_alloc&) {
    return Result::failure(ErrorKind::WriteFailed, "out of memory");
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
    EncodeCompletion completion{job.frameIndex, job.order, job.path, encodeSafely(job)};
    std::shared_ptr<CompletionQueue> owner = std::move(job.reportTo);
    job = EncodeJob();  // free the pixels before a new job may come in
    {
      std::lock_guard<std::mutex> lock(mutex_);
      --inFlight_;
    }
    placeFree_.notify_one();
    owner->push(std::move(completion));
  }
}

}  // namespace tindrel
