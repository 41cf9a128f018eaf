/*
 * Encodes a job's picture and either saves it or hands the bytes back, and hashes its pixels on
 * request. Each visit picks the encoder or hash overload for the pixel type the job holds.
 */
#include "engine/write/EncodeJob.h"

#include "engine/hash/FrameHashMemo.h"
#include "engine/io/AtomicFile.h"
#include "engine/png/PngWriter.h"
#include "engine/write/FrameFileEncoder.h"
#include "tindrel/OutputNamer.h"

namespace tindrel {

Result saveJobFile(const EncodeJob& job) {
  // With a folder: the file the path names in that opened folder.
  const std::string name = job.folder >= 0 ? OutputNamer::fileNameOf(job.path) : job.path;
  // PNG can be saved straight from the picture; other formats are encoded into memory first,
  // whichever way they leave.
  if (job.encoding.format == FrameFormat::Png) {
    const PngOptions options = pngOptionsFor(job.encoding.compression);
    if (!job.encodedTo && job.folder >= 0)
      return std::visit(
          [&](const auto& image) { return savePngIn(image, job.folder, name, options); },
          job.image);
    if (!job.encodedTo)
      return std::visit([&](const auto& image) { return savePng(image, job.path, options); },
                        job.image);
    *job.encodedTo =
        std::visit([&](const auto& image) { return encodePng(image, options); }, job.image);
    // An empty result is how a failed encode shows, here and for the other formats below.
    if (job.encodedTo->empty())
      return Result::failure(ErrorKind::WriteFailed, "cannot encode as PNG");
    return Result::success();
  }
  std::vector<std::uint8_t> bytes = std::visit(
      [&job](const auto& image) { return encodeFrameFile(image, job.encoding); }, job.image);
  if (bytes.empty())
    return Result::failure(ErrorKind::WriteFailed,
                           std::string("cannot encode as ") + formatName(job.encoding.format));
  if (job.encodedTo) {
    *job.encodedTo = std::move(bytes);
    return Result::success();
  }
  // A negative folder means none is open, and the full path is used.
  if (job.folder >= 0)
    return writeFileAtomicallyIn(job.folder, name, bytes.data(), bytes.size());
  return writeFileAtomically(job.path, bytes.data(), bytes.size());
}

PixelHash pixelHashOfJob(EncodeJob& job) {
  if (!job.hashPixels)
    return {};
  // Only indexed pictures go through the memo, which may take their pixels, so this must follow
  // saveJobFile.
  if (auto* indexed = std::get_if<IndexedImage>(&job.image); indexed && job.hashMemo)
    return job.hashMemo->hashAndKeep(*indexed);
  return std::visit([](const auto& image) { return pixelHashOf(image); }, job.image);
}

}  // namespace tindrel
