#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tindrel/FramePlan.h"
#include "tindrel/SplitRun.h"

namespace tindrel {

class EncoderPool;

// The GIFs of a batch split several at once, each walked on a thread of its own into the shared
// encoder pool: a small GIF keeps one walker and few workers busy, so one at a time left most
// cores idle (bench/README.md, "Every kind against FFmpeg and ImageMagick"). Events are handed
// on in the list's order, as a run of one GIF at a time gives them. The canvases of the GIFs
// being walked share a budget (a GIF bigger than it, or a file over 16 MiB, runs alone), so a
// batch of big GIFs holds what one at a time did; GIFs that would claim the same folder name
// run one after the other, in list order.
class SideBySide {
 public:
  struct Gif {
    std::string path;
    std::string destination;
    bool firstNameTaken = false;
    bool makeDestination = false;  // a mirrored batch's folder, made when missing
  };

  // `stopWaiting` as SplitRun::setStopCheck's, asked from the walking threads; a cancel ends
  // those waits too.
  SideBySide(std::vector<Gif> gifs,
             EncoderPool& pool,
             SplitOrder order,
             FramePlan plan,
             unsigned threads,
             std::function<bool()> stopWaiting = {},
             bool filesInEvents = false);  // as SplitRun::setFilesInEvents
  ~SideBySide();                           // cancels and waits for the threads
  SideBySide(const SideBySide&) = delete;
  SideBySide& operator=(const SideBySide&) = delete;

  // Appends the events that are next in list order, waiting a little for some when there are
  // none yet.
  void takeEvents(std::vector<SplitEvent>& events);
  bool done() const;
  // The GIFs being split finish after their frames in flight; no other starts.
  void cancel();

 private:
  struct Slot {
    std::vector<SplitEvent> events;
    bool finished = false;
  };

  // A GIF's events not yet in its slot: kept on its walker's thread until the GIF is the
  // one whose events are handed on next, or it ends.
  using Pending = std::vector<SplitEvent>;

  void work();
  bool mayStart(std::size_t index) const;
  void startRunning(std::size_t index);
  void stopRunning(std::size_t index);
  bool end(std::size_t index, Pending& pending);
  void split(std::size_t index, Pending& pending);
  void post(std::size_t index, SplitEvent event, Pending& pending);
  void waitForRoom(std::size_t index, std::uint64_t pixels, std::unique_lock<std::mutex>& lock);
  bool everyWalkerBusy() const;

  std::vector<Gif> gifs_;
  EncoderPool& pool_;
  SplitOrder order_;
  FramePlan plan_;
  std::function<bool()> stopWaiting_;
  bool filesInEvents_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;      // for the walking threads
  std::condition_variable eventsReady_;  // for the one that takes the events
  std::vector<Slot> slots_;
  std::size_t next_ = 0;  // the next GIF a thread takes
  // The first GIF whose events are not all handed on; written under the mutex, read without.
  std::atomic<std::size_t> head_{0};
  // Threads with a GIF to walk (not waiting for room): when they are all busy, each encodes its
  // own frames, as a hand-off to the pool would only add work.
  std::atomic<std::size_t> busy_{0};
  std::atomic<std::size_t> walkers_{0};  // the threads (those asked for, until all started)
  std::vector<std::size_t> folderOf_;    // by GIF: an id of the folder name it claims
  std::vector<unsigned> runningIn_;      // by folder id: GIFs running
  std::set<std::size_t> running_;
  std::set<std::size_t> waiting_;  // opened, waiting for room in the budget, by list order
  std::map<std::size_t, std::uint64_t> pixels_;  // canvas pixels of the GIFs running
  std::uint64_t pixelsRunning_ = 0;
  std::atomic<bool> cancelled_{false};  // set under the mutex, read without it
  std::vector<std::thread> threads_;
};

}  // namespace tindrel
