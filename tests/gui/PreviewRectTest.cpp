#include <gtest/gtest.h>

#include "window/frames/PreviewRect.h"

namespace tindrel {
namespace {

struct RectCase {
  const char* name;
  QRect area;
  QSize image;
  QRect expected;
};

void PrintTo(const RectCase& c, std::ostream* out) {
  *out << c.name;
}

class PreviewRectTest : public ::testing::TestWithParam<RectCase> {};

TEST_P(PreviewRectTest, FitsEachDimensionOnItsOwnAndCentres) {
  const RectCase& c = GetParam();
  EXPECT_EQ(previewRect(c.area, c.image), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes,
    PreviewRectTest,
    ::testing::Values(
        RectCase{"SmallerKeepsItsOwnSize", {0, 0, 100, 80}, {40, 20}, {30, 30, 40, 20}},
        RectCase{"SameSizeFillsTheArea", {0, 0, 100, 80}, {100, 80}, {0, 0, 100, 80}},
        RectCase{"WiderIsSqueezedInWidthOnly", {10, 20, 100, 80}, {300, 40}, {10, 40, 100, 40}},
        RectCase{"TallerIsSqueezedInHeightOnly", {0, 0, 100, 80}, {30, 500}, {35, 0, 30, 80}},
        RectCase{"LargerInBothFillsTheArea", {5, 7, 100, 80}, {1000, 900}, {5, 7, 100, 80}},
        RectCase{"OddDifferencesRoundDown", {0, 0, 101, 81}, {50, 50}, {25, 15, 50, 50}},
        RectCase{"DifferenceOfOneStaysAtTheEdge", {7, 3, 100, 80}, {99, 79}, {7, 3, 99, 79}},
        RectCase{"EmptyImageIsAPointInTheMiddle", {0, 0, 100, 80}, {0, 0}, {50, 40, 0, 0}},
        RectCase{"EmptyAreaDrawsNothing", {4, 4, 0, 0}, {10, 10}, {4, 4, 0, 0}}),
    [](const ::testing::TestParamInfo<RectCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tindrel
