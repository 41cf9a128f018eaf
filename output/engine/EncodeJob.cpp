/*
 * Saves a job's picture as PNG, with std::visit choosing the savePng overload for the image type
 * held.
 */
#include "output/engine/EncodeJob.h"

#include "imaging/PngWriter.h"

namespace tindrel {

Result saveJobAsPng(const EncodeJob& job) {
  return std::visit([&job](const auto& image) { return savePng(image, job.path); }, job.image);
}

}  // namespace tindrel
