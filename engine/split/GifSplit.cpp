#include "engine/split/GifSplit.h"

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include "engine/anim/AnimFile.h"
#include "engine/input/OpenAnimation.h"
#include "engine/record/FramesRecord.h"
#include "engine/record/SplitDescription.h"
#include "tindrel/OutputNamer.h"
#include "tindrel/SpriteSheet.h"

namespace tindrel {
namespace {

Result notReadable(const Result& load) {
  // Both say more than "not a readable image" would.
  if (load.kind() == ErrorKind::Missing || load.kind() == ErrorKind::TooLarge)
    return load;
  const std::string why = load.ok() ? "no frames" : load.reason();
  return Result::failure(load.ok() ? ErrorKind::NotAnImage : load.kind(),
                         "not a readable image (" + why + ")");
}

// The planned frames in the order they are written.
FrameOrder framesInOrder(std::size_t frameCount, SplitOrder order, const FramePlan& plan) {
  FrameOrder frames = plan.frames.pick(frameCount);
  if (order == SplitOrder::LastToFirst)
    frames.reverse();
  return frames;
}

}  // namespace

std::size_t GifSplit::frameCount() const {
  return file_.frameCount();
}

GifSplit::GifSplit(const std::string& gifPath,
                   const std::string& destination,
                   EncoderPool& pool,
                   SplitOrder order,
                   const FramePlan& plan,
                   bool firstNameTaken,
                   const std::function<bool()>& stopWaiting)
    : gifPath_(gifPath),
      folder_(OutputNamer::join(destination, "Split-" + OutputNamer::fileNameOf(gifPath))),
      plan_(plan) {
  // A walk through every frame in order decodes each anyway: it finds a damaged frame of a PNG
  // or WebP (finish() ends the file there), so the frames are not decoded once more at open.
  const bool walkChecks = order == SplitOrder::FirstToLast && plan.frames.all() &&
                          plan.duplicates == Duplicates::Keep && !plan.sheet.wanted;
  try {
    opened_ = openImageFile(gifPath, file_, walkChecks ? FrameCheck::byWalk() : FrameCheck());
    prepare(destination, pool, order, firstNameTaken, stopWaiting);
  } catch (const std::bad_alloc&) {
    giveUpForMemory();
  }
}

void GifSplit::prepare(const std::string& destination,
                       EncoderPool& pool,
                       SplitOrder order,
                       bool firstNameTaken,
                       const std::function<bool()>& stopWaiting) {
  if (frameCount() == 0) {
    preparation_ = notReadable(opened_);
    preparationPath_ = gifPath_;
    return;
  }
  frameCount_ = frameCount();
  // Nothing to write: the folder, and an earlier split in it, stay as they are.
  preparation_ = plan_.frames.namesAFrameOf(frameCount_);
  if (!preparation_) {
    preparationPath_ = gifPath_;
    return;
  }
  record_ = describeSource(file_, OutputNamer::fileNameOf(gifPath_));
  // A GIF cut while it was being hashed (PNG and WebP files were read whole).
  preparation_ = file_.gif() ? file_.gif()->source().failure() : Result::success();
  if (!preparation_) {
    preparationPath_ = gifPath_;
    return;
  }
  preparation_ = SplitFolder::claim(destination, record_.sourceName, record_, frameCount_,
                                    plan_.names, claimed_, firstNameTaken ? 2 : 1, stopWaiting);
  if (!preparation_) {
    preparationPath_ = folder_;
    return;
  }
  folder_ = claimed_->path();
  describeOutputs(plan_, &record_);
  FrameOrder frames = framesInOrder(frameCount_, order, plan_);
  const bool sheetOnly = plan_.sheet.wanted && plan_.sheet.only;
  // Found before the first write, so each file is written once and never taken back; with the
  // sheet alone, the same walk gives the record its hashes (no frame file is written to hash).
  if (plan_.duplicates != Duplicates::Keep || sheetOnly) {
    duplicates_ = findDuplicateFrames(file_, plan_.frames.pick(frameCount_), plan_.duplicates);
    frames = duplicates_->kept(plan_.frames.pick(frameCount_));
    if (order == SplitOrder::LastToFirst)
      frames.reverse();
  }
  if (sheetOnly)
    frames = FrameOrder();
  writer_.emplace(
      file_, std::move(frames),
      [folder = claimed_->writePath(), names = plan_.names](std::size_t, std::size_t frame) {
        return OutputNamer::join(folder, names.nameOf(frame));
      },
      pool);
  writer_->writeInto(claimed_->writeFolder());
  if (!duplicates_)
    writer_->hashPixels();
  writer_->setEncoding(plan_.encoding);
}

void GifSplit::encodeHereWhile(std::function<bool()> when) {
  if (writer_)
    writer_->encodeHereWhile(std::move(when));
}

void GifSplit::decodeOnCallingThread() {
  if (writer_)
    writer_->decodeOnCallingThread();
}

bool GifSplit::done() const {
  return !writer_ || writer_->done();
}

void GifSplit::step() {
  if (!writer_)
    return;
  try {
    writer_->step();
  } catch (const std::bad_alloc&) {
    giveUpForMemory();
  }
}

// Out of memory (ulimit -v, a full machine): this GIF fails, the frames in flight still finish,
// and what it holds is let go so that the next GIF has a chance.
void GifSplit::giveUpForMemory() {
  outOfMemory_ = true;
  if (writer_)
    writer_->cancel();
  else
    claimed_.reset();
  file_ = ImageFile();
  preparation_ = Result::failure(ErrorKind::TooLarge, "not enough memory");
  preparationPath_ = gifPath_;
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

GifSplitSummary GifSplit::finish() {
  GifSplitSummary summary;
  summary.gifPath = gifPath_;
  summary.folder = folder_;
  summary.frameCount = frameCount_;
  summary.endsEarly = record_.sourceEndsEarly;
  summary.framesPastEnd = plan_.frames.pastEnd(frameCount_);
  if (!writer_) {
    summary.result = preparation_;
    summary.failurePath = preparationPath_;
    return summary;
  }
  summary.frames = writer_->finish();
  if (summary.frames.undecodableFrom != SIZE_MAX && !outOfMemory_) {
    endAtDamage(summary.frames.undecodableFrom, summary);
    if (!summary.result) {
      summary.frames.facts.reset();
      claimed_.reset();
      return summary;
    }
  }
  if (duplicates_)
    summary.merged = duplicates_->merged;
  if (outOfMemory_) {
    summary.result = preparation_;
    summary.failurePath = preparationPath_;
  } else if (summary.frames.readFailure) {
    summary.result = *summary.frames.readFailure;
    summary.failurePath = gifPath_;
  } else if (const auto& failure = summary.frames.firstFailure) {
    summary.result = Result::failure(failure->result.kind(),
                                     "file not writable (" + failure->result.reason() + ")");
    summary.failurePath = failure->path;
  } else if (summary.frames.cancelled) {
    summary.result = Result::failure(ErrorKind::Cancelled, "cancelled");
    summary.failurePath = gifPath_;
  } else {
    complete(summary);
  }
  // Read by the record only: a batch's summaries do not keep them (nor their scratch files).
  summary.frames.facts.reset();
  claimed_.reset();
  return summary;
}

// The walk met frame `frame` whose data do not decode: the file is taken as the check at open
// would have left it (the same bytes, ending there), and the split is told as that one's.
void GifSplit::endAtDamage(std::size_t frame, GifSplitSummary& summary) {
  std::vector<std::uint8_t> bytes = file_.anim()->bytes();
  ImageFile ended;
  const Result reopened = openImageBytes(std::move(bytes), ended, FrameCheck::endingAt(frame));
  frameCount_ = ended.frameCount();
  summary.frameCount = frameCount_;
  summary.framesPastEnd = plan_.frames.pastEnd(frameCount_);
  if (!reopened || frameCount_ == 0) {
    // As when the file was refused at open: nothing was written.
    summary.result = notReadable(reopened);
    summary.failurePath = gifPath_;
    summary.endsEarly.reset();
    summary.frames = WriteSummary();
    return;
  }
  file_ = std::move(ended);
  record_ = describeSource(file_, OutputNamer::fileNameOf(gifPath_));
  claimed_->endAt(frameCount_);
  summary.frames.total = frameCount_;
  summary.endsEarly = record_.sourceEndsEarly;
}

void GifSplit::complete(GifSplitSummary& summary) {
  // The record vouches for the frames: not when the GIF changed under them (a PNG or WebP was
  // read whole, and its record hashes the bytes the frames came from).
  if (const Result unchanged = file_.sourceState(); !unchanged) {
    summary.result = unchanged;
    summary.failurePath = gifPath_;
    return;
  }
  // A record whose hashes and counts could not be kept would leave them out.
  FrameFacts* facts = summary.frames.facts.get();
  if (facts && !facts->state()) {
    summary.result = Result::failure(facts->state().kind(),
                                     "record not writable (" + facts->state().reason() + ")");
    summary.failurePath = OutputNamer::join(folder_, FramesRecord::kFileName);
    return;
  }
  // The record lists the frames written, under the names they were written as.
  const FrameOrder written = plan_.frames.pick(frameCount_);
  std::vector<std::string> pageOf;  // with --sheet only: the page holding each frame's picture
  if (plan_.sheet.wanted) {
    if (const Result sheet =
            writeSheetFiles(file_, plan_, written, duplicates_ ? &duplicates_->keeper : nullptr,
                            OutputNamer::fileNameOf(gifPath_), claimed_->writePath(), &pageOf,
                            &summary.sheetPages, claimed_->writeFolder());
        !sheet) {
      summary.result = Result::failure(sheet.kind(), "sheet not written (" + sheet.reason() + ")");
      summary.failurePath = OutputNamer::join(folder_, "sheet.png");
      return;
    }
  }
  const DuplicateFrames* duplicates = duplicates_ ? &*duplicates_ : nullptr;
  const Result recorded = claimed_->complete(
      record_, {written.size(),
                [&](std::size_t i) {
                  return frameAsWritten(file_, plan_, written, i, facts, duplicates, pageOf);
                },
                [&] { return facts ? facts->state() : Result::success(); }});
  if (!recorded) {
    summary.result =
        Result::failure(recorded.kind(), "record not writable (" + recorded.reason() + ")");
    summary.failurePath = OutputNamer::join(folder_, FramesRecord::kFileName);
  }
}

}  // namespace tindrel
