#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/gif/GifFile.h"
#include "engine/record/FramesRecord.h"
#include "engine/split/SplitFolder.h"
#include "tindrel/DuplicateFrames.h"
#include "tindrel/FramePlan.h"
#include "tindrel/FrameWriter.h"
#include "tindrel/GifSplitSummary.h"
#include "tindrel/ImageFile.h"
#include "tindrel/Result.h"

namespace tindrel {

class EncoderPool;

// The split of one GIF, PNG or WebP (told by its first bytes; a still image is one frame) into
// its folder, one frame per step(): the file is opened (0 frames means
// "not a readable image"), its folder under `destination` claimed (see SplitFolder), then the
// planned frames written as folder/<i>.png (or as the plan names them) through a FrameWriter and,
// when all were written, the folder's record (frames.json, listing those frames) last. The window
// and the command both split through this.
class GifSplit {
 public:
  GifSplit(const std::string& gifPath,
           const std::string& destination,
           EncoderPool& pool,
           SplitOrder order,
           const FramePlan& plan = {},
           bool firstNameTaken = false,
           const std::function<bool()>& stopWaiting = {});

  // The opened file (empty when it could not be opened), for a cursor of the caller's own.
  const ImageFile& file() const { return file_; }
  std::size_t frameCount() const;
  // The claimed folder; before a claim (the GIF is not readable, no folder could be had) the
  // folder it would have gone to.
  const std::string& folder() const { return folder_; }

  // What FrameWriter::encodeHereWhile and decodeOnCallingThread do, for this split's writer.
  void encodeHereWhile(std::function<bool()> when);
  void decodeOnCallingThread();

  bool done() const;
  void step();
  WriteProgress takeProgress();
  void cancel();
  // Waits for the frames in flight.
  GifSplitSummary finish();

 private:
  void prepare(const std::string& destination,
               EncoderPool& pool,
               SplitOrder order,
               bool firstNameTaken,
               const std::function<bool()>& stopWaiting);
  void complete(GifSplitSummary& summary);
  void endAtDamage(std::size_t frame, GifSplitSummary& summary);
  void giveUpForMemory();

  std::string gifPath_;
  std::string folder_;
  ImageFile file_;
  Result opened_;
  std::size_t frameCount_ = 0;
  FramesRecord record_;  // what names the source; its frames are listed when written
  Result preparation_;
  bool outOfMemory_ = false;
  std::string preparationPath_;
  std::optional<SplitFolder> claimed_;
  // After claimed_: it finishes its writes before the folder goes.
  std::optional<FrameWriter> writer_;
  FramePlan plan_;
  std::optional<DuplicateFrames> duplicates_;  // unless the plan keeps duplicates
};

}  // namespace tindrel
