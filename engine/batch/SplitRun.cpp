/*
 * Runs the split of a list of GIFs as a state machine that step() advances. A step either starts
 * the next GIF, moves the current one on or finishes it; with several GIFs at once it instead
 * passes on what the side-by-side run has ready. Both ways queue their events in events_, which
 * takeEvents() empties, and feed GIFs missing or finished to count(), so the summary adds up
 * alike.
 */
#include "tindrel/SplitRun.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "engine/batch/SideBySide.h"
#include "engine/split/GifSplit.h"

namespace tindrel {

SplitRun::SplitRun(std::vector<std::string> gifPaths,
                   std::string destination,
                   EncoderPool& pool,
                   SplitOrder order)
    : gifPaths_(std::move(gifPaths)),
      destination_(std::move(destination)),
      pool_(pool),
      order_(order) {
  summary_.gifCount = gifPaths_.size();
}

SplitRun::~SplitRun() = default;
SplitRun::SplitRun(SplitRun&&) noexcept = default;

bool SplitRun::done() const {
  if (sideBySide_)
    return sideBySide_->done();
  // A cancel alone does not end the run: the GIF in hand must still be finished, so that its
  // GifFinished event and its count are not lost.
  return !current_ && (cancelRequested_ || next_ == gifPaths_.size());
}

void SplitRun::startSideBySide() {
  std::vector<SideBySide::Gif> gifs;
  gifs.reserve(gifPaths_.size());
  // destinations_ is either empty or holds an entry for each GIF, as it is indexed unchecked;
  // firstNamesTaken_ may be shorter, and a GIF beyond its end counts as not taken.
  for (std::size_t i = 0; i < gifPaths_.size(); ++i)
    gifs.push_back({gifPaths_[i], destinations_.empty() ? destination_ : destinations_[i],
                    i < firstNamesTaken_.size() && firstNamesTaken_[i], !destinations_.empty()});
  const auto threads = unsigned(std::min<std::size_t>(gifsAtOnce_, gifPaths_.size()));
  try {
    sideBySide_ = std::make_unique<SideBySide>(std::move(gifs), pool_, order_, plan_, threads,
                                               stopCheck_, filesInEvents_);
  } catch (const std::system_error&) {
    gifsAtOnce_ = 1;  // no thread to be had: one GIF after another, on this one
  }
}

// The summary's counts, as finishCurrent() and startNext() keep them one GIF at a time.
void SplitRun::count(const SplitEvent& event) {
  if (std::holds_alternative<GifMissing>(event)) {
    ++summary_.missing;
  } else if (const auto* finished = std::get_if<GifFinished>(&event)) {
    const GifSplitSummary& summary = finished->summary;
    if (summary.result) {
      // A GIF that ends early counts in both: two whole GIFs and one cut short give complete 3,
      // endedEarly 1.
      ++summary_.complete;
      if (summary.endsEarly)
        ++summary_.endedEarly;
    } else {
      ++summary_.failed;
      if (!summary_.firstFailure)
        summary_.firstFailure = summary;
    }
  }
}

void SplitRun::step() {
  // Chosen only before the first GIF starts. If the threads cannot be had, gifsAtOnce_ is 1 by now
  // and this same step goes on below.
  if (!sideBySide_ && gifsAtOnce_ > 1 && gifPaths_.size() > 1 && next_ == 0 && !current_ &&
      !cancelRequested_)
    startSideBySide();
  if (sideBySide_) {
    std::vector<SplitEvent> events;
    sideBySide_->takeEvents(events);
    for (SplitEvent& event : events) {
      // Numbered here, as events arrive in list order. Missing GIFs use up no number: with the
      // second of three missing, the third gets number 2.
      if (auto* started = std::get_if<GifStarted>(&event))
        started->number = ++started_;
      count(event);
      events_.push_back(std::move(event));
    }
    return;
  }
  if (!current_) {
    if (!done())
      startNext();
    return;
  }
  if (current_->done()) {
    finishCurrent();
    return;
  }
  current_->step();
  reportProgress();
}

void SplitRun::startNext() {
  // From here on next_ is the GIF's place counted from 1, and next_ - 1 its index.
  const std::string& path = gifPaths_[next_++];
  std::error_code error;
  // Only "no such file" is missing; a folder that may not be entered or a loop of links is
  // reported by the split with that reason.
  if (!std::filesystem::exists(path, error) && !error) {
    events_.push_back(GifMissing{path, next_, gifPaths_.size()});
    count(events_.back());
    return;
  }
  const std::string& destination = destinations_.empty() ? destination_ : destinations_[next_ - 1];
  if (!destinations_.empty())
    std::filesystem::create_directories(destination, error);
  current_ = std::make_unique<GifSplit>(
      path, destination, pool_, order_, plan_,
      next_ - 1 < firstNamesTaken_.size() && firstNamesTaken_[next_ - 1], stopCheck_);
  reportedFinished_ = 0;
  events_.push_back(GifStarted{path, ++started_, next_, gifPaths_.size(), current_->frameCount(),
                               current_->folder(),
                               filesInEvents_ ? current_->file() : ImageFile()});
}

void SplitRun::reportProgress() {
  WriteProgress progress = current_->takeProgress();
  const std::string& path = gifPaths_[next_ - 1];
  for (FrameFailure& failure : progress.newFailures)
    events_.push_back(FrameNotWritten{path, std::move(failure)});
  if (progress.finished != reportedFinished_) {
    reportedFinished_ = progress.finished;
    events_.push_back(FramesFinished{path, progress.finished, progress.total});
  }
}

void SplitRun::finishCurrent() {
  GifSplitSummary summary = current_->finish();
  // Picks up the last failures and count after finish() and before the split is destroyed, so they
  // precede GifFinished.
  reportProgress();
  current_.reset();
  events_.push_back(GifFinished{std::move(summary)});
  count(events_.back());
}

std::vector<SplitEvent> SplitRun::takeEvents() {
  return std::exchange(events_, {});
}

void SplitRun::cancel() {
  // A run already over is not marked as cancelled afterwards.
  if (done())
    return;
  cancelRequested_ = true;
  if (current_)
    current_->cancel();
  if (sideBySide_)
    sideBySide_->cancel();
}

SplitRunSummary SplitRun::finish() {
  while (!done())
    step();
  summary_.cancelled = cancelRequested_;
  return summary_;
}

}  // namespace tindrel
