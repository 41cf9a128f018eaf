#include "tindrel/BatchPlan.h"

#include <utility>

#include "tindrel/EncoderPool.h"

namespace tindrel {

SplitRun BatchPlan::start(EncoderPool& pool) && {
  SplitRun run(std::move(gifPaths), outputDir, pool, options.order);
  run.setDestinations(std::move(destinations));
  run.setFirstNamesTaken(std::move(firstNamesTaken));
  run.setFramePlan(std::move(options.framePlan));
  // A walker per worker: many small GIFs keep every worker busy only side by side.
  run.setGifsAtOnce(unsigned(pool.capacity() / EncoderPool::kJobsPerWorker));
  return run;
}

}  // namespace tindrel
