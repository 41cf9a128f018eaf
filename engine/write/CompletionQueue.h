#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

#include "engine/write/EncodeJob.h"

namespace tindrel {

// Finished jobs of one owner, handed from the pool's workers to the owner's thread. Workers only
// append here; the owner takes the completions when it chooses, so nothing of the owner's runs on
// a worker thread.
class CompletionQueue {
 public:
  void expectOne();                        // owner, before submitting a job
  void push(EncodeCompletion completion);  // worker, when the job is done

  std::vector<EncodeCompletion> takeAll();
  // Blocks until a completion is there to take or no job is outstanding.
  void waitForAny();
  void waitUntilNoneOutstanding();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t outstanding_ = 0;
  std::vector<EncodeCompletion> finished_;
};

}  // namespace tindrel
