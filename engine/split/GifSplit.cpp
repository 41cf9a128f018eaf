#include "engine/split/GifSplit.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/split/FramesRecord.h"
#include "engine/split/OutputNamer.h"

namespace tindrel {
namespace {

Result makeFolder(const std::string& folder) {
  std::error_code error;
  std::filesystem::create_directory(folder, error);
  if (!error && std::filesystem::is_directory(folder, error))
    return Result::success();
  return Result::failure(ErrorKind::WriteFailed,
                         "folder not writable (" +
                             (error ? error.message() : "a file of that name is in the way") + ")");
}

Result notReadable(const Result& load) {
  // Both say more than "not a readable image" would.
  if (load.kind() == ErrorKind::Missing || load.kind() == ErrorKind::TooLarge)
    return load;
  const std::string why = load.ok() ? "no frames" : load.reason();
  return Result::failure(load.ok() ? ErrorKind::NotAnImage : load.kind(),
                         "not a readable image (" + why + ")");
}

std::vector<FrameTarget> frameTargets(const std::string& folder,
                                      std::size_t frameCount,
                                      SplitOrder order,
                                      const FramePlan& plan) {
  std::vector<std::size_t> frames = plan.frames.pick(frameCount);
  if (order == SplitOrder::LastToFirst)
    std::reverse(frames.begin(), frames.end());
  std::vector<FrameTarget> targets;
  targets.reserve(frames.size());
  for (std::size_t i : frames)
    targets.push_back({i, OutputNamer::join(folder, plan.names.nameOf(i))});
  return targets;
}

}  // namespace

GifSplit::GifSplit(const std::string& gifPath,
                   std::string folder,
                   EncoderPool& pool,
                   SplitOrder order,
                   const FramePlan& plan)
    : gifPath_(gifPath), folder_(std::move(folder)), image_(FrameImage::open(gifPath)) {
  prepare(pool, order, plan);
}

GifSplit::GifSplit(const FrameImage& image,
                   std::string gifPath,
                   std::string folder,
                   EncoderPool& pool,
                   SplitOrder order,
                   const FramePlan& plan)
    : gifPath_(std::move(gifPath)), folder_(std::move(folder)), image_(image.independentCursor()) {
  prepare(pool, order, plan);
}

void GifSplit::prepare(EncoderPool& pool, SplitOrder order, const FramePlan& plan) {
  plan_ = plan;
  if (image_.frameCount() == 0) {
    preparation_ = notReadable(image_.loadResult());
    preparationPath_ = gifPath_;
    return;
  }
  preparation_ = makeFolder(folder_);
  if (!preparation_) {
    preparationPath_ = folder_;
    return;
  }
  writer_.emplace(image_.independentCursor(),
                  frameTargets(folder_, image_.frameCount(), order, plan), pool);
}

bool GifSplit::done() const {
  return !writer_ || writer_->done();
}

void GifSplit::step() {
  if (writer_)
    writer_->step();
}

WriteProgress GifSplit::takeProgress() {
  if (writer_)
    return writer_->takeProgress();
  return {};
}

void GifSplit::cancel() {
  if (writer_)
    writer_->cancel();
}

// The record lists the frames written, under the names they were written as.
FramesRecord GifSplit::planRecord() const {
  FramesRecord record = describeSplit(image_, OutputNamer::fileNameOf(gifPath_));
  std::vector<FramesRecordFrame> written;
  for (std::size_t i : plan_.frames.pick(record.frames.size())) {
    written.push_back(record.frames[i]);
    written.back().file = plan_.names.nameOf(i);
  }
  record.frames = std::move(written);
  return record;
}

GifSplitSummary GifSplit::finish() {
  GifSplitSummary summary;
  summary.gifPath = gifPath_;
  summary.folder = folder_;
  summary.frameCount = image_.frameCount();
  if (!writer_) {
    summary.result = preparation_;
    summary.failurePath = preparationPath_;
    return summary;
  }
  summary.frames = writer_->finish();
  if (const auto& failure = summary.frames.firstFailure) {
    summary.result = Result::failure(failure->result.kind(),
                                     "file not writable (" + failure->result.reason() + ")");
    summary.failurePath = failure->path;
  } else if (summary.frames.cancelled) {
    summary.result = Result::failure(ErrorKind::Cancelled, "cancelled");
    summary.failurePath = gifPath_;
  } else if (Result recorded =
                 plan_.writeRecord ? writeFramesRecord(folder_, planRecord()) : Result::success();
             !recorded) {
    summary.result =
        Result::failure(recorded.kind(), "record not writable (" + recorded.reason() + ")");
    summary.failurePath = OutputNamer::join(folder_, FramesRecord::kFileName);
  }
  return summary;
}

}  // namespace tindrel
