#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "engine/compose/FrameImage.h"
#include "engine/io/Result.h"
#include "engine/split/FrameNameTemplate.h"
#include "engine/split/FrameSelection.h"
#include "engine/split/FrameWriter.h"
#include "engine/split/FramesRecord.h"

namespace tindrel {

class EncoderPool;

// Last to first is the window's order; the command may walk either way.
enum class SplitOrder { LastToFirst, FirstToLast };

// Which frames a split writes and under which names; by default every frame as <i>.png.
struct FramePlan {
  FrameSelection frames;
  FrameNameTemplate names;
  bool writeRecord = false;  // frames.json last, when every frame was written
};

struct GifSplitSummary {
  std::string gifPath;
  std::string folder;
  std::size_t frameCount = 0;
  WriteSummary frames;
  Result result;            // ok when every frame was written
  std::string failurePath;  // what a failure is about: the GIF, its folder or a frame file
};

// The split of one GIF into its folder, one frame per step(): the GIF is opened (0 frames means
// "not a readable image"), the folder made (one level), then every frame written as
// folder/<i>.png (or as the plan says) through a FrameWriter, and, when the plan asks for it and
// all of them were written, frames.json last. The window and the command both split
// through this.
class GifSplit {
 public:
  GifSplit(const std::string& gifPath,
           std::string folder,
           EncoderPool& pool,
           SplitOrder order,
           const FramePlan& plan = {});
  // Splits an image the caller has already opened from gifPath; the split walks its own cursor.
  GifSplit(const FrameImage& image,
           std::string gifPath,
           std::string folder,
           EncoderPool& pool,
           SplitOrder order,
           const FramePlan& plan = {});

  const FrameImage& image() const { return image_; }
  std::size_t frameCount() const { return image_.frameCount(); }
  // Failure to open the GIF or to make its folder: then there is nothing to step through.
  const Result& preparation() const { return preparation_; }

  bool done() const;
  void step();
  WriteProgress takeProgress();
  void cancel();
  // Waits for the frames in flight.
  GifSplitSummary finish();

 private:
  void prepare(EncoderPool& pool, SplitOrder order, const FramePlan& plan);
  FramesRecord planRecord() const;

  std::string gifPath_;
  std::string folder_;
  FrameImage image_;
  Result preparation_;
  std::string preparationPath_;
  std::optional<FrameWriter> writer_;
  FramePlan plan_;
};

}  // namespace tindrel
