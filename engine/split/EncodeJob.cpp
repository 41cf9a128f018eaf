/*
 * Saves a job's picture as PNG, whichever of the two image types it holds.
 */
#include "engine/split/EncodeJob.h"

#include "engine/png/PngWriter.h"

namespace tindrel {

Result saveJobAsPng(const EncodeJob& job) {
  return std::visit([&job](const auto& image) { return savePng(image, job.path); }, job.image);
}

}  // namespace tindrel
