/*
 * Checks that a FrameOrder built from a list reads back by index as that list, tells strict rising
 * and falling, and gives the exact reverse after reverse(). Reading comes first, because reverse()
 * changes the order in place.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "tindrel/FrameOrder.h"

namespace tindrel {
namespace {

std::vector<std::size_t> listOf(const FrameOrder& order) {
  std::vector<std::size_t> frames;
  for (std::size_t i = 0; i < order.size(); ++i)
    frames.push_back(order[i]);
  return frames;
}

// Runs that meet, turn, repeat a frame or fall to 0 are where folding frames into runs goes wrong.
TEST(FrameOrderTest, GivesBackTheFramesItWasGivenInEitherOrder) {
  const std::vector<std::vector<std::size_t>> cases = {
      {},
      {7},
      {0, 1, 2, 3},
      {3, 2, 1, 0},
      {0, 2, 3, 7},
      {9, 8, 5, 4, 3, 1},
      {5, 5, 5},
      {1, 2, 3, 2, 1, 0, 1, 2},
      {0, 2, 4, 3, 9, 10, 11, 1},
      {10, 9, 20, 19, 18, 40},
  };
  for (const std::vector<std::size_t>& frames : cases) {
    FrameOrder order(frames);
    EXPECT_EQ(listOf(order), frames);
    // adjacent_find looks for a pair that breaks the strict rise, so {5, 5, 5} neither rises nor
    // falls. Lists of no or one frame have no such pair: they rise, and the size test below keeps
    // them from falling too.
    EXPECT_EQ(order.rising(), std::adjacent_find(frames.begin(), frames.end(),
                                                 std::greater_equal<>()) == frames.end());
    EXPECT_EQ(order.falling(),
              frames.size() > 1 && std::adjacent_find(frames.begin(), frames.end(),
                                                      std::less_equal<>()) == frames.end());
    order.reverse();
    EXPECT_EQ(listOf(order), std::vector<std::size_t>(frames.rbegin(), frames.rend()));
  }
}

}  // namespace
}  // namespace tindrel
