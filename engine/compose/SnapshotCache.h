#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tindrel {

// Composed canvases kept for random access, within a fixed byte budget whatever the number of
// frames. A canvas is stored as horizontal bands; a band the next frames did not touch is
// shared with the canvas before, so a frame that changes a small rectangle costs little.
//
// Every stored frame counts as recently used; when over budget the least recently used goes
// first, except checkpoints (every `stride`-th frame), which go last: they bound the work to
// reach any frame. The stride grows when checkpoints alone would not fit. Frames that are not
// checkpoints queue in order of use, so storing, using and evicting cost O(log n) however many
// canvases are kept.
template <class Pixel>
class SnapshotCache {
 public:
  SnapshotCache(std::uint32_t width,
                std::uint32_t height,
                std::size_t frameCount,
                std::size_t budgetBytes)
      : width_(width), height_(height), frameCount_(frameCount), budget_(budgetBytes) {
    const std::size_t rowBytes = std::size_t(width) * sizeof(Pixel);
    bandRows_ =
        std::uint32_t(std::max<std::size_t>(1, kBandBytes / std::max<std::size_t>(1, rowBytes)));
    bandCount_ = (height + bandRows_ - 1) / bandRows_;
    dirty_.assign(bandCount_, true);
    const std::size_t canvasBytes = rowBytes * height;
    // A canvas that takes a big part of the budget is not worth keeping at all.
    enabled_ = canvasBytes > 0 && canvasBytes <= budget_ / 4;
    // Checkpoints alone should fill at most a quarter of the budget.
    if (enabled_) {
      const std::size_t fit = std::max<std::size_t>(1, budget_ / 4 / canvasBytes);
      stride_ = std::max<std::size_t>(1, (frameCount + fit - 1) / fit);
    }
  }

  SnapshotCache(const SnapshotCache&) = delete;
  SnapshotCache& operator=(const SnapshotCache&) = delete;

  // Rows [y0, y1) of the canvas changed since it was last stored or restored.
  void markDirty(std::uint32_t y0, std::uint32_t y1) {
    for (std::uint32_t b = y0 / bandRows_; b < bandCount_ && b * bandRows_ < y1; ++b)
      dirty_[b] = true;
  }
  // The whole canvas changed (started afresh).
  void markAllDirty() { std::fill(dirty_.begin(), dirty_.end(), true); }

  bool contains(std::size_t frame) const { return entries_.count(frame) != 0; }

  // Latest stored frame at or before `frame`.
  std::optional<std::size_t> latestAtOrBefore(std::size_t frame) const {
    auto it = entries_.upper_bound(frame);
    if (it == entries_.begin())
      return std::nullopt;
    return std::prev(it)->first;
  }

  // Keeps `canvas` as the state after `frame`, with `saved` (what disposal 3 restores).
  void store(std::size_t frame, const std::vector<Pixel>& canvas, const std::vector<Pixel>& saved) {
    if (!enabled_)
      return;
    auto snapshot = std::make_shared<Snapshot>(bandCount_, bytes_);
    for (std::uint32_t b = 0; b < bandCount_; ++b) {
      if (!dirty_[b] && base_) {
        snapshot->bands[b] = base_->bands[b];
        continue;
      }
      const std::size_t begin = std::size_t(b) * bandRows_ * width_;
      const std::size_t end =
          std::min<std::size_t>(begin + std::size_t(bandRows_) * width_, canvas.size());
      snapshot->bands[b] = std::make_shared<const Band>(canvas.data() + begin, end - begin, bytes_);
    }
    if (!saved.empty())
      snapshot->saved = std::make_shared<const Band>(saved.data(), saved.size(), bytes_);
    snapshot->lastUse = ++clock_;
    base_ = snapshot;
    std::fill(dirty_.begin(), dirty_.end(), false);
    Entry& entry = entries_[frame];
    entry.snapshot = std::move(snapshot);
    touch(frame, entry);
    evict(frame);
  }

  // Copies the state after `frame` (stored) into `canvas` and `saved`.
  void restore(std::size_t frame, std::vector<Pixel>& canvas, std::vector<Pixel>& saved) {
    Entry& entry = entries_.at(frame);
    const std::shared_ptr<Snapshot>& snapshot = entry.snapshot;
    snapshot->lastUse = ++clock_;
    touch(frame, entry);
    canvas.resize(std::size_t(width_) * height_);
    Pixel* out = canvas.data();
    for (const auto& band : snapshot->bands) {
      std::copy(band->pixels.begin(), band->pixels.end(), out);
      out += band->pixels.size();
    }
    if (snapshot->saved)
      saved.assign(snapshot->saved->pixels.begin(), snapshot->saved->pixels.end());
    else
      saved.clear();
    base_ = snapshot;
    std::fill(dirty_.begin(), dirty_.end(), false);
  }

  // Bytes held by stored canvases, with an estimate of the bookkeeping around each.
  std::size_t bytes() const { return *bytes_; }
  std::size_t size() const { return entries_.size(); }
  std::size_t stride() const { return stride_; }

 private:
  static constexpr std::size_t kBandBytes = 16 * 1024;

  // Allocation headers, control blocks, vectors, map and list nodes: with small canvases they
  // weigh as much as the pixels, so the budget counts them.
  static constexpr std::size_t kBandOverhead = 96;
  static constexpr std::size_t kSnapshotOverhead = 192;

  // Adds `bytes` to the counter for as long as it lives.
  struct Charge {
    Charge(std::size_t size, std::shared_ptr<std::size_t> total)
        : bytes(size), counter(std::move(total)) {
      *counter += bytes;
    }
    ~Charge() { *counter -= bytes; }
    Charge(const Charge&) = delete;
    Charge& operator=(const Charge&) = delete;
    std::size_t bytes;
    std::shared_ptr<std::size_t> counter;
  };
  struct Band {
    Band(const Pixel* data, std::size_t count, const std::shared_ptr<std::size_t>& counter)
        : pixels(data, data + count), charge(count * sizeof(Pixel) + kBandOverhead, counter) {}
    std::vector<Pixel> pixels;
    Charge charge;
  };
  struct Snapshot {
    Snapshot(std::uint32_t bandCount, const std::shared_ptr<std::size_t>& counter)
        : bands(bandCount),
          charge(kSnapshotOverhead + bandCount * sizeof(std::shared_ptr<const Band>), counter) {}
    std::vector<std::shared_ptr<const Band>> bands;
    std::shared_ptr<const Band> saved;  // nullptr: nothing to restore
    std::uint64_t lastUse = 0;
    Charge charge;
  };

  struct Entry {
    std::shared_ptr<Snapshot> snapshot;
    std::list<std::size_t>::iterator use;  // in byUse_ unless a checkpoint
    bool queued = false;
  };

  bool isCheckpoint(std::size_t frame) const { return frame % stride_ == 0; }

  // Moves the frame to the most recently used end of the queue (checkpoints stay out of it).
  void touch(std::size_t frame, Entry& entry) {
    if (entry.queued) {
      byUse_.splice(byUse_.end(), byUse_, entry.use);
    } else if (!isCheckpoint(frame)) {
      entry.use = byUse_.insert(byUse_.end(), frame);
      entry.queued = true;
    }
  }

  void erase(typename std::map<std::size_t, Entry>::iterator it) {
    if (it->second.queued)
      byUse_.erase(it->second.use);
    entries_.erase(it);
  }

  // Checkpoints that are no longer ones join the queue where their last use puts them.
  void widenStride() {
    stride_ *= 2;
    std::vector<std::pair<std::uint64_t, std::size_t>> demoted;
    for (auto& [frame, entry] : entries_) {
      if (!entry.queued && !isCheckpoint(frame))
        demoted.emplace_back(entry.snapshot->lastUse, frame);
    }
    std::sort(demoted.begin(), demoted.end());
    auto at = byUse_.begin();
    for (const auto& [lastUse, frame] : demoted) {
      while (at != byUse_.end() && entries_.at(*at).snapshot->lastUse < lastUse)
        ++at;
      Entry& entry = entries_.at(frame);
      entry.use = byUse_.insert(at, frame);
      entry.queued = true;
    }
  }

  void evict(std::size_t keep) {
    while (*bytes_ > budget_ && entries_.size() > 1) {
      auto victim = entries_.end();
      if (!byUse_.empty() && byUse_.front() != keep)
        victim = entries_.find(byUse_.front());
      else if (byUse_.size() > 1)
        victim = entries_.find(*std::next(byUse_.begin()));
      if (victim == entries_.end() && stride_ < frameCount_) {
        widenStride();  // only checkpoints left: keep every other one
        continue;
      }
      if (victim == entries_.end())
        victim = entries_.find(keep) == entries_.begin() ? std::next(entries_.begin())
                                                         : entries_.begin();
      erase(victim);
    }
  }

  std::uint32_t width_;
  std::uint32_t height_;
  std::size_t frameCount_;
  std::size_t budget_;
  std::uint32_t bandRows_ = 1;
  std::uint32_t bandCount_ = 0;
  bool enabled_ = false;
  std::size_t stride_ = 1;
  std::shared_ptr<std::size_t> bytes_ = std::make_shared<std::size_t>(0);
  std::vector<bool> dirty_;
  std::shared_ptr<const Snapshot> base_;  // equals the canvas but for dirty bands
  std::map<std::size_t, Entry> entries_;
  std::list<std::size_t> byUse_;  // queued frames, least recently used first
  std::uint64_t clock_ = 0;
};

}  // namespace tindrel
