/*
 * Stores a sequence of frame numbers as runs that step up or down by one, so long stretches take
 * little space. append() extends the last run or starts a new one, and reverse() turns the runs
 * round in place. Each run carries its starting position, which must stay ascending and without
 * gaps for operator[] to search by it.
 */
#include "tindrel/FrameOrder.h"

#include <algorithm>

namespace tindrel {

FrameOrder::FrameOrder(const std::vector<std::size_t>& frames) {
  for (const std::size_t frame : frames)
    append(frame);
}

void FrameOrder::append(std::size_t frame) {
  if (!runs_.empty()) {
    Run& run = runs_.back();
    const std::size_t last = run.last();
    // A single frame has no direction yet; the second one decides it. After 5, a 4 makes the run
    // fall and a 6 makes it rise.
    if (run.count == 1 && (frame == last + 1 || frame + 1 == last))
      run.falls = frame + 1 == last;
    if (frame == (run.falls ? last - 1 : last + 1) && (!run.falls || last > 0)) {
      ++run.count;
      ++size_;
      return;
    }
  }
  runs_.push_back({size_, frame, 1, false});
  ++size_;
}

void FrameOrder::reverse() {
  std::reverse(runs_.begin(), runs_.end());
  std::size_t position = 0;
  // The run 3, 4, 5 becomes one that starts at 5 and falls. A run of one frame is never marked
  // falling, which rising() relies on.
  for (Run& run : runs_) {
    run.first = run.last();
    run.falls = !run.falls && run.count > 1;
    run.position = position;
    position += run.count;
  }
}

// Finds the first run that starts after the position; the one before it holds the frame. The
// position must be below size(), as it is not checked here.
std::size_t FrameOrder::operator[](std::size_t position) const {
  const auto after =
      std::upper_bound(runs_.begin(), runs_.end(), position,
                       [](std::size_t at, const Run& run) { return at < run.position; });
  const Run& run = *(after - 1);
  const std::size_t step = position - run.position;
  return run.falls ? run.first - step : run.first + step;
}

// Strictly rising, so a repeated frame fails it; an empty order passes.
bool FrameOrder::rising() const {
  for (std::size_t i = 0; i < runs_.size(); ++i) {
    if (runs_[i].falls || (i > 0 && runs_[i].first <= runs_[i - 1].last()))
      return false;
  }
  return true;
}

// An order of fewer than two frames counts as rising, not falling.
bool FrameOrder::falling() const {
  if (size_ < 2)
    return false;
  for (std::size_t i = 0; i < runs_.size(); ++i) {
    if ((runs_[i].count > 1 && !runs_[i].falls) || (i > 0 && runs_[i].first >= runs_[i - 1].last()))
      return false;
  }
  return true;
}

// Compares frames, not runs, because equal orders can be split differently: appending 1, 2, 1
// gives the runs 1-2 and 1, and reversing that gives 1 and 2-1.
bool operator==(const FrameOrder& a, const FrameOrder& b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i])
      return false;
  }
  return true;
}

}  // namespace tindrel
