#include "engine/write/EncodeJob.h"

#include "engine/hash/FrameHashMemo.h"
#include "engine/png/PngWriter.h"
#include "tindrel/OutputNamer.h"

namespace tindrel {

Result saveJobAsPng(const EncodeJob& job) {
  if (!job.encodedTo && job.folder >= 0)
    return std::visit(
        [&job](const auto& image) {
          return savePngIn(image, job.folder, OutputNamer::fileNameOf(job.path));
        },
        job.image);
  if (!job.encodedTo)
    return std::visit([&job](const auto& image) { return savePng(image, job.path); }, job.image);
  *job.encodedTo = std::visit([](const auto& image) { return encodePng(image); }, job.image);
  if (job.encodedTo->empty())
    return Result::failure(ErrorKind::WriteFailed, "cannot encode as PNG");
  return Result::success();
}

PixelHash pixelHashOfJob(EncodeJob& job) {
  if (!job.hashPixels)
    return {};
  if (auto* indexed = std::get_if<IndexedImage>(&job.image); indexed && job.hashMemo)
    return job.hashMemo->hashAndKeep(*indexed);
  return std::visit([](const auto& image) { return pixelHashOf(image); }, job.image);
}

}  // namespace tindrel
