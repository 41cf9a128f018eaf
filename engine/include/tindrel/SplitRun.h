#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "tindrel/FramePlan.h"
#include "tindrel/FrameWriter.h"
#include "tindrel/GifSplitSummary.h"
#include "tindrel/ImageFile.h"

namespace tindrel {

class EncoderPool;
class GifFile;
class GifSplit;
class SideBySide;

// What a run reports, in order, to the thread that drives it.
struct GifMissing {  // no file at the path (links followed); skipped, not numbered
  std::string gifPath;
  std::size_t position = 0;  // 1-based in the run's list
  std::size_t count = 0;     // all GIFs of the run
};
struct GifStarted {  // opened; frameCount 0 means it is not a readable image
  std::string gifPath;
  std::size_t number = 0;    // 1-based among the GIFs that exist
  std::size_t position = 0;  // 1-based in the run's list, missing ones counted
  std::size_t count = 0;     // all GIFs of the run, missing ones included
  std::size_t frameCount = 0;
  std::string folder;
  ImageFile file;  // opened, if SplitRun::setFilesInEvents asked for it
};
struct FramesFinished {  // frames of the current GIF done so far (written or failed)
  std::string gifPath;
  std::size_t finished = 0;
  std::size_t frameCount = 0;
};
struct FrameNotWritten {
  std::string gifPath;
  FrameFailure failure;
};
struct GifFinished {
  GifSplitSummary summary;
};
using SplitEvent =
    std::variant<GifMissing, GifStarted, FramesFinished, FrameNotWritten, GifFinished>;

struct SplitRunSummary {
  std::size_t gifCount = 0;
  std::size_t complete = 0;  // every frame written
  std::size_t missing = 0;
  std::size_t failed = 0;      // existed but not split completely (cancelled ones included)
  std::size_t endedEarly = 0;  // split completely, but the GIF is cut short (complete counts them)
  bool cancelled = false;
  std::optional<GifSplitSummary> firstFailure;  // first GIF that existed and failed

  bool allWritten() const { return complete == gifCount; }
};

// A batch split: every GIF of the list into destination/Split-<file name> (see SplitFolder), one
// after another, a small piece of work per step(). The window steps it between its events, the
// command in a loop; both take the events to show progress. cancel() ends the current GIF after
// the frames in flight and starts no other.
class SplitRun {
 public:
  SplitRun(std::vector<std::string> gifPaths,
           std::string destination,
           EncoderPool& pool,
           SplitOrder order = SplitOrder::LastToFirst);
  ~SplitRun();
  SplitRun(SplitRun&&) noexcept;

  // Writes only the planned frames under the planned names (default: every frame as <i>.png).
  void setFramePlan(FramePlan plan) { plan_ = std::move(plan); }
  // One destination per GIF of the list, in its order, instead of the run's one (a mirrored batch:
  // OUT/<dirs>); missing folders are made.
  void setDestinations(std::vector<std::string> destinations) {
    destinations_ = std::move(destinations);
  }

  // Per GIF of the list, whether its Split-<name> is another's (a mirrored input folder of that
  // name): then it starts at "(2)", whatever the order of the list.
  void setFirstNamesTaken(std::vector<bool> taken) { firstNamesTaken_ = std::move(taken); }

  // Up to `gifs` GIFs split at once, each walked on a thread of its own into the pool, for
  // batches of many small GIFs; the events still come in the list's order, and step() then only
  // hands them on (waiting a little for them). 1, the default: one GIF after another, walked by
  // the thread that steps. Set before the first step.
  void setGifsAtOnce(unsigned gifs) { gifsAtOnce_ = gifs; }
  // Asked every few milliseconds while a GIF waits for another process's split of it to let go
  // of its folder: true ends the wait, and that GIF is reported stopped (a stop signal's flag).
  void setStopCheck(std::function<bool()> stopped) { stopCheck_ = std::move(stopped); }
  // True: GifStarted carries the opened file, for a window to show. Off by default: the file
  // would then be let go on the thread that takes the events, where freeing a side-by-side
  // walker's memory queues for that walker's heap (bench/README.md, "A batch of small GIFs").
  // Set before the first step.
  void setFilesInEvents(bool carried) { filesInEvents_ = carried; }

  bool done() const;
  // Starts the next GIF, submits one frame, or finishes the current GIF.
  void step();
  std::vector<SplitEvent> takeEvents();
  void cancel();
  // Steps to the end (stopping early when cancelled) and sums up.
  SplitRunSummary finish();

 private:
  void startNext();
  void finishCurrent();
  void reportProgress();
  void startSideBySide();
  void count(const SplitEvent& event);

  std::vector<std::string> gifPaths_;
  std::string destination_;
  FramePlan plan_;
  std::vector<std::string> destinations_;
  std::vector<bool> firstNamesTaken_;
  std::function<bool()> stopCheck_;
  EncoderPool& pool_;
  SplitOrder order_;
  std::size_t next_ = 0;
  std::size_t started_ = 0;
  bool cancelRequested_ = false;
  std::unique_ptr<GifSplit> current_;
  std::size_t reportedFinished_ = 0;
  std::vector<SplitEvent> events_;
  SplitRunSummary summary_;
  unsigned gifsAtOnce_ = 1;
  bool filesInEvents_ = false;
  std::unique_ptr<SideBySide> sideBySide_;
};

}  // namespace tindrel
