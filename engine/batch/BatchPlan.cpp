#include "tindrel/BatchPlan.h"

#include <utility>

namespace tindrel {

SplitRun BatchPlan::start(EncoderPool& pool) && {
  SplitRun run(std::move(gifPaths), outputDir, pool, options.order);
  run.setDestinations(std::move(destinations));
  run.setFirstNamesTaken(std::move(firstNamesTaken));
  run.setFramePlan(std::move(options.framePlan));
  return run;
}

}  // namespace tindrel
