#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace tindrel {

// Encoded frames waiting for their turn to be written, within a byte budget. Frames are known
// by their position in the writing order; they arrive roughly from the last position to the
// first (the walk composes forward, the files are written backward). When the budget is
// exceeded, the positions written last are dropped: a later pass encodes them again, planned
// with the sizes learned here.
class HeldPngs {
 public:
  HeldPngs(std::size_t positions, std::size_t budgetBytes);

  // A pass over positions up to `end` (exclusive): nothing of an earlier pass is held any more.
  void startPass(std::size_t end);
  // Keeps `png` for `position` if it is below keptBelow() and fits.
  void hold(std::size_t position, std::vector<std::uint8_t> png);
  // Positions of this pass from here on were dropped: they need another pass.
  std::size_t keptBelow() const { return keptBelow_; }
  // The held file of `position` (empty when it is not held); it leaves the store.
  std::vector<std::uint8_t> take(std::size_t position);

  // Positions of this pass from `position` on will not be encoded in it (their files would not
  // fit): the next pass takes them.
  void leaveFrom(std::size_t position);
  // Positions whose size is known.
  std::size_t sizesSeen() const { return seen_; }

  // The end of a pass starting at `begin`: as many positions as fit in the budget by their
  // sizes seen so far, a position not seen yet counted at the average of those seen (at least
  // one).
  std::size_t passEnd(std::size_t begin) const;

 private:
  std::size_t budget_;
  std::vector<std::uint32_t> sizes_;  // encoded size of each position, once seen
  std::map<std::size_t, std::vector<std::uint8_t>> held_;
  std::size_t seen_ = 0;
  std::uint64_t seenBytes_ = 0;
  std::size_t bytes_ = 0;
  std::size_t keptBelow_ = 0;
};

}  // namespace tindrel
