/*
 * Keeps encoded PNGs in memory by position, within a byte budget, and gives up the highest
 * positions first. Positions from keptBelow_ on are not held in the current pass. Sizes outlive
 * startPass(), so passEnd() can plan the next pass from them.
 */
#include "engine/split/HeldPngs.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace tindrel {

HeldPngs::HeldPngs(std::size_t positions, std::size_t budgetBytes)
    : budget_(budgetBytes), sizes_(positions, 0), keptBelow_(positions) {}

void HeldPngs::startPass(std::size_t end) {
  held_.clear();
  bytes_ = 0;
  keptBelow_ = end;
}

void HeldPngs::hold(std::size_t position, std::vector<std::uint8_t> png) {
  if (sizes_[position] == 0) {
    ++seen_;
    seenBytes_ += png.size();
  }
  // Zero means not seen yet, so an empty PNG is stored as 1.
  sizes_[position] =
      std::uint32_t(std::min<std::size_t>(std::max<std::size_t>(png.size(), 1), UINT32_MAX));
  if (position >= keptBelow_)
    return;
  bytes_ += png.size();
  held_[position] = std::move(png);
  // The lowest position is written first: it always stays, so every pass writes something.
  while (bytes_ > budget_ && held_.size() > 1) {
    // Budget 100, holding 60 at 3 and 30 at 5: adding 40 at 4 makes 130, so 5 goes and keptBelow_
    // becomes 5.
    const auto last = std::prev(held_.end());
    keptBelow_ = last->first;
    bytes_ -= last->second.size();
    held_.erase(last);
  }
}

void HeldPngs::leaveFrom(std::size_t position) {
  keptBelow_ = std::min(keptBelow_, std::max<std::size_t>(position, 1));
  for (auto it = held_.lower_bound(keptBelow_); it != held_.end(); it = held_.erase(it))
    bytes_ -= it->second.size();
}

std::vector<std::uint8_t> HeldPngs::take(std::size_t position) {
  const auto it = held_.find(position);
  if (it == held_.end())
    return {};
  std::vector<std::uint8_t> png = std::move(it->second);
  bytes_ -= png.size();
  held_.erase(it);
  return png;
}

std::size_t HeldPngs::passEnd(std::size_t begin) const {
  const std::uint64_t average = seen_ > 0 ? seenBytes_ / seen_ : 0;
  std::size_t end = begin;
  std::uint64_t bytes = 0;
  const auto sizeAt = [&](std::size_t at) { return sizes_[at] != 0 ? sizes_[at] : average; };
  // The first position is taken whatever its size, so one above the budget still gets a pass.
  // Budget 100, sizes 60, 30, 40: end is 2.
  while (end < sizes_.size() && (end == begin || bytes + sizeAt(end) <= budget_))
    bytes += sizeAt(end++);
  return end;
}

}  // namespace tindrel
