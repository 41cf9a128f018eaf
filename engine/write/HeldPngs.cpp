/*
 * Stores encoded files by writing position, in memory up to a byte budget and beyond that in a
 * scratch file. hold() pushes out the highest positions first, and take() hands a file over from
 * either place and forgets it.
 */
#include "engine/write/HeldPngs.h"

#include <iterator>
#include <utility>

namespace tindrel {

HeldPngs::HeldPngs(std::size_t budgetBytes, std::string scratchFolder)
    : budget_(budgetBytes), scratch_(std::move(scratchFolder)) {}

void HeldPngs::hold(std::size_t position, std::vector<std::uint8_t> png) {
  bytes_ += png.size();
  inMemory_[position] = std::move(png);
  // The lowest position is written next: it always stays.
  while (bytes_ > budget_ && inMemory_.size() > 1) {
    // With a budget of 10, adding position 7 (6 bytes) to position 8 (6 bytes) makes 12, so 8 goes
    // to disk.
    const auto last = std::prev(inMemory_.end());
    setAside(last->first, last->second);
    bytes_ -= last->second.size();
    inMemory_.erase(last);
  }
}

void HeldPngs::setAside(std::size_t position, const std::vector<std::uint8_t>& png) {
  Aside aside;
  aside.size = png.size();
  // A failure is stored with the position, so that take() reports it for the frame concerned.
  aside.result = scratch_.append(png.data(), png.size(), &aside.offset);
  if (aside.result)
    scratchUsed_[aside.offset] = aside.size;
  aside_[position] = std::move(aside);
}

bool HeldPngs::holds(std::size_t position) const {
  return inMemory_.count(position) != 0 || aside_.count(position) != 0;
}

Result HeldPngs::take(std::size_t position, std::vector<std::uint8_t>& png) {
  if (const auto it = inMemory_.find(position); it != inMemory_.end()) {
    png = std::move(it->second);
    bytes_ -= png.size();
    inMemory_.erase(it);
    return Result::success();
  }
  const auto it = aside_.find(position);
  if (it == aside_.end())
    return Result::failure(ErrorKind::WriteFailed, "not encoded");
  // Moved out first, because erasing invalidates the iterator.
  const Aside aside = std::move(it->second);
  aside_.erase(it);
  if (!aside.result)
    return aside.result;
  png.resize(aside.size);
  const Result read = scratch_.read(aside.offset, png.data(), png.size());
  // The file set aside last is mostly the next written: space at the end is freed as they go.
  scratchUsed_.erase(aside.offset);
  // Cuts after the last file still in use: with 100 bytes at offset 0 and 50 at 100, taking the
  // second shrinks to 100, while taking the first frees nothing yet.
  scratch_.shrinkTo(
      scratchUsed_.empty() ? 0 : scratchUsed_.rbegin()->first + scratchUsed_.rbegin()->second);
  return read;
}

}  // namespace tindrel
