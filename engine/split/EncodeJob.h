#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <variant>

#include "engine/compose/IndexedImage.h"
#include "engine/compose/RgbaImage.h"
#include "engine/io/Result.h"

namespace tindrel {

class CompletionQueue;

// One frame to encode and save: a copy of its pixels (palette indices when the frame has them,
// which spares the encoder counting colours), where it goes, and whom to tell when done.
struct EncodeJob {
  std::size_t frameIndex = 0;
  std::size_t order = 0;  // the submitter's count of this job, handed back with the completion
  std::string path;
  std::variant<IndexedImage, RgbaImage> image;
  std::shared_ptr<CompletionQueue> reportTo;
};

struct EncodeCompletion {
  std::size_t frameIndex = 0;
  std::size_t order = 0;
  std::string path;
  Result result;
};

// savePng of the job's picture.
Result saveJobAsPng(const EncodeJob& job);

}  // namespace tindrel
