#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/write/JobImageSpares.h"
#include "tindrel/FrameEncoding.h"
#include "tindrel/PixelHash.h"
#include "tindrel/Result.h"

namespace tindrel {

class CompletionQueue;
class FrameHashMemo;

// One frame to encode and save: a copy of its pixels (palette indices when the frame has them,
// which spares the encoder counting colours), where it goes, and whom to tell when done.
struct EncodeJob {
  std::size_t frameIndex = 0;
  std::size_t order = 0;  // the submitter's count of this job, handed back with the completion
  std::string path;
  int folder = -1;  // when set, the file path names is written in this opened folder
  JobImage image;
  std::shared_ptr<CompletionQueue> reportTo;
  std::shared_ptr<JobImageSpares> spares;  // where the picture goes when done, if anywhere
  // When set, the PNG file is put here instead of being saved at `path`.
  std::shared_ptr<std::vector<std::uint8_t>> encodedTo;
  // The worker also hashes the pixels (frames.json lists the hash), off the caller's thread,
  // through the memo of the frames' writer when there is one.
  bool hashPixels = false;
  std::shared_ptr<FrameHashMemo> hashMemo;
  FrameEncoding encoding;  // the file's format
};

struct EncodeCompletion {
  std::size_t frameIndex = 0;
  std::size_t order = 0;
  std::string path;
  Result result;
  PixelHash pixels;  // with EncodeJob::hashPixels
};

// The job's picture saved at job.path in its encoding's format, or encoded into job.encodedTo.
Result saveJobFile(const EncodeJob& job);
// The hash of the job's picture when it asks for one. Once the picture is encoded: the memo may
// keep its pixels, leaving the picture's memory for reuse only.
PixelHash pixelHashOfJob(EncodeJob& job);

}  // namespace tindrel
