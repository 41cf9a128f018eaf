/*
 * Checks how an image is placed in a preview area. A table of areas, image sizes and zooms feeds
 * one parameterised test: zoom 0 shrinks the image to fit, a positive zoom multiplies its sides,
 * and the result is centred either way. A separate test checks the fitting scale alone.
 */
#include <gtest/gtest.h>

#include "window/frames/PreviewRect.h"

namespace tindrel {
namespace {

struct RectCase {
  const char* name;
  QRect area;
  QSize image;
  int zoom;
  QRect expected;
};

// GoogleTest finds this by argument-dependent lookup; without it a failing row would print as raw
// bytes.
void PrintTo(const RectCase& c, std::ostream* out) {
  *out << c.name;
}

class PreviewRectTest : public ::testing::TestWithParam<RectCase> {};

TEST_P(PreviewRectTest, FitsUniformlyOrZoomsAndCentres) {
  const RectCase& c = GetParam();
  EXPECT_EQ(previewRect(c.area, c.image, c.zoom), c.expected);
}

// Fractions are dropped: 30 x 500 in 100 x 80 scales by 0.16, so the width 4.8 becomes 4 and the
// left edge (100 - 4) / 2 = 48. A zoomed image wider than the area starts left of it: (100 - 160)
// / 2 = -30.
INSTANTIATE_TEST_SUITE_P(
    Sizes,
    PreviewRectTest,
    ::testing::Values(
        RectCase{"SmallerKeepsItsOwnSize", {0, 0, 100, 80}, {40, 20}, 0, {30, 30, 40, 20}},
        RectCase{"SameSizeFillsTheArea", {0, 0, 100, 80}, {100, 80}, 0, {0, 0, 100, 80}},
        RectCase{"WiderKeepsItsAspect", {10, 20, 100, 80}, {300, 40}, 0, {10, 53, 100, 13}},
        RectCase{"TallerKeepsItsAspect", {0, 0, 100, 80}, {30, 500}, 0, {48, 0, 4, 80}},
        RectCase{"LargerInBothFitsTheTighterSide",
                 {5, 7, 100, 80},
                 {1000, 900},
                 0,
                 {11, 7, 88, 80}},
        RectCase{"AThinLineKeepsOnePixel", {0, 0, 100, 80}, {5000, 2}, 0, {0, 39, 100, 1}},
        RectCase{"OddDifferencesRoundDown", {0, 0, 101, 81}, {50, 50}, 0, {25, 15, 50, 50}},
        RectCase{"DifferenceOfOneStaysAtTheEdge", {7, 3, 100, 80}, {99, 79}, 0, {7, 3, 99, 79}},
        RectCase{"EmptyImageIsAPointInTheMiddle", {0, 0, 100, 80}, {0, 0}, 0, {50, 40, 0, 0}},
        RectCase{"EmptyAreaDrawsNothing", {4, 4, 0, 0}, {10, 10}, 0, {4, 4, 0, 0}},
        RectCase{"ZoomMultipliesBothSides", {0, 0, 100, 80}, {10, 5}, 3, {35, 32, 30, 15}},
        RectCase{"ZoomBeyondTheAreaStartsBeforeIt",
                 {0, 0, 100, 80},
                 {40, 40},
                 4,
                 {-30, -40, 160, 160}},
        RectCase{"HundredPercentOfALargeImage",
                 {0, 0, 100, 80},
                 {300, 40},
                 1,
                 {-100, 20, 300, 40}}),
    [](const ::testing::TestParamInfo<RectCase>& tested) {
      // Becomes part of the test's name, so it must be unique and hold just letters, digits and
      // underscores.
      return std::string(tested.param.name);
    });

TEST(FitScale, IsOneWhenTheImageFitsAndTheShrinkOtherwise) {
  EXPECT_DOUBLE_EQ(fitScale({100, 80}, {40, 20}), 1.0);
  // The tighter side decides: 100 / 400 = 0.25 wins over 80 / 20 = 4.
  EXPECT_DOUBLE_EQ(fitScale({100, 80}, {400, 20}), 0.25);
  EXPECT_DOUBLE_EQ(fitScale({100, 80}, {0, 0}), 1.0);
}

}  // namespace
}  // namespace tindrel
