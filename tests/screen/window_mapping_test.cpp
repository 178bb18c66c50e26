/*
 * Checks how window coordinates become pixels on a 640 by 480 screen. A table of points covers one
 * window of 800 by 600 units, and further tests pin the rounding of halves, the order of the
 * corners and the conversion of a horizontal length. Each test builds its own mapping.
 */
#include "screen/window_mapping.h"

#include <gtest/gtest.h>

#include "support/test_names.h"

namespace veludra {
namespace {

struct MappingCase {
    const char* name;
    Point window;
    PixelPoint pixel;
};

class LessonWindow : public ::testing::TestWithParam<MappingCase> {};

TEST_P(LessonWindow, MapsToTheNearestPixelWithHalvesToEven) {
    // The steps are 639 / 800 pixel across and 479 / 600 down, with y turned over. For
    // far_outside, -8800 * 639 / 800 = -7029 and -8700 * 479 / 600 = -6945.5, which goes to the
    // even -6946: points off the screen are not clamped.
    const WindowMapping mapping(-200, 300, 600, -300);
    EXPECT_EQ(mapping.to_pixel(GetParam().window), GetParam().pixel);
}

INSTANTIATE_TEST_SUITE_P(
    Corners, LessonWindow,
    ::testing::Values(MappingCase{"top_left", {-200, 300}, {0, 0}},
                      MappingCase{"bottom_right", {600, -300}, {639, 479}},  // not 640, 480
                      MappingCase{"origin", {0, 0}, {160, 240}},  // 159.75 and 239.5 (to even)
                      // The corners of the menu's first highlight.
                      MappingCase{"highlight_top_left", {-93, 167}, {85, 106}},
                      MappingCase{"highlight_bottom_right", {270, 135}, {375, 132}},
                      MappingCase{"far_outside", {-9000, 9000}, {-7029, -6946}}),
    testing::CaseName());

TEST(WindowMapping, ExactHalvesGoToTheEvenNeighbourBothWays) {
    // With a window of 639 by 479 units every unit is one pixel, so halves
    // stay exact halves.
    const WindowMapping mapping(0, 479, 639, 0);
    EXPECT_EQ(mapping.to_pixel({2.5f, 479}).x_px, 2);
    EXPECT_EQ(mapping.to_pixel({3.5f, 479}).x_px, 4);
    EXPECT_EQ(mapping.to_pixel({0, 476.5f}).y_px, 2);  // row 2.5
    EXPECT_EQ(mapping.to_pixel({0, 475.5f}).y_px, 4);  // row 3.5
}

TEST(WindowMapping, SortsTheCornersOfEachPair) {
    const WindowMapping given_backwards(600, -300, -200, 300);
    EXPECT_EQ(given_backwards.to_pixel({-200, 300}), (PixelPoint{0, 0}));
    EXPECT_EQ(given_backwards.to_pixel({600, -300}), (PixelPoint{639, 479}));
}

TEST(WindowMapping, RadiusAcrossRoundsToWholePixels) {
    // With no corners given, the expected values need the same 639 / 800 scale.
    const WindowMapping mapping;
    EXPECT_EQ(mapping.to_pixels_across(3.75f), 3);  // 2.995...
    EXPECT_EQ(mapping.to_pixels_across(100), 80);   // 79.875
}

}  // namespace
}  // namespace veludra
