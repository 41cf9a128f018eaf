/*
 * Tracks jobs from expectOne to push under one mutex and holds their completions until takeAll.
 */
#include "engine/write/CompletionQueue.h"

#include <utility>

namespace tindrel {

void CompletionQueue::expectOne() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++outstanding_;
}

void CompletionQueue::push(EncodeCompletion completion) {
  std::lock_guard<std::mutex> lock(mutex_);
  finished_.push_back(std::move(completion));
  --outstanding_;
  changed_.notify_all();
}

std::vector<EncodeCompletion> CompletionQueue::takeAll() {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::exchange(finished_, {});
}

void CompletionQueue::waitForAny() {
  std::unique_lock<std::mutex> lock(mutex_);
  // The zero count keeps the owner from blocking forever once nothing more can arrive.
  changed_.wait(lock, [this] { return !finished_.empty() || outstanding_ == 0; });
}

// Completions may still be waiting for takeAll afterwards.
void CompletionQueue::waitUntilNoneOutstanding() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return outstanding_ == 0; });
}

}  // namespace tindrel
