/*
 * Keeps thumbnails in a list ordered by use, with a map from frame to list node; list, map and
 * bytes_ must change together.
 */
#include "frames/ThumbnailCache.h"

const QImage* ThumbnailCache::find(std::size_t frame) {
  const auto found = where_.find(frame);
  if (found == where_.end())
    return nullptr;
  // Splicing moves the node without invalidating its iterator, so where_ needs no update.
  used_.splice(used_.begin(), used_, found->second);
  return &found->second->second;
}

void ThumbnailCache::insert(std::size_t frame, QImage thumbnail) {
  const std::size_t size = bytesOf(thumbnail);
  if (size > budget_)
    return;  // would push out everything and still not fit
  // An old entry goes first, so its bytes are not counted twice.
  if (const auto found = where_.find(frame); found != where_.end()) {
    bytes_ -= bytesOf(found->second->second);
    used_.erase(found->second);
    where_.erase(found);
  }
  // The check above keeps this subtraction from wrapping below zero.
  shrinkTo(budget_ - size);
  used_.emplace_front(frame, std::move(thumbnail));
  where_[frame] = used_.begin();
  bytes_ += size;
}

void ThumbnailCache::clear() {
  used_.clear();
  where_.clear();
  bytes_ = 0;
}

void ThumbnailCache::setBudget(std::size_t budgetBytes) {
  budget_ = budgetBytes;
  shrinkTo(budget_);
}

void ThumbnailCache::shrinkTo(std::size_t limit) {
  while (bytes_ > limit && !used_.empty()) {
    bytes_ -= bytesOf(used_.back().second);
    where_.erase(used_.back().first);
    used_.pop_back();
  }
}
