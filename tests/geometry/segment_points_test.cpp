// Points on a segment and coordinates on a line, exact in single precision.
#include "geometry/segment_points.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "geometry_printing.h"

namespace veludra {
namespace {

// ---- coordinate_on_line --------------------------------------------------

struct CoordinateCase {
    const char* name;
    // The line runs through both points and is not bounded by them: v = -30 on the line from (0,
    // 0) to (10, 5) gives y = -15.
    Point p1, p2;
    // The known coordinate, which is the one the selector does not ask for. With "y" it is an x: 4
    // gives 4 * 5 / 10 = 2. With "x" it is a y: 2 gives 2 * 10 / 5 = 4.
    float v;
    const char* selector;
    float expected;
    // Unchanged on success, including its case, and "E" on failure. A result of 0 is also a valid
    // coordinate, so only this tells the two apart.
    const char* selector_after;
};

// GoogleTest finds this overload through the argument's namespace and shows the case name instead
// of raw bytes.
void PrintTo(const CoordinateCase& c, std::ostream* out) { *out << c.name; }

const CoordinateCase coordinate_cases[] = {
    {"y_of_a_slant", {0, 0}, {10, 5}, 4, "y", 2, "y"},
    {"upper_case_y_is_kept", {0, 0}, {10, 5}, 4, "Y", 2, "Y"},
    {"x_of_a_slant", {0, 0}, {10, 5}, 2, "x", 4, "x"},
    {"upper_case_x_is_kept", {0, 0}, {10, 5}, 2, "X", 4, "X"},
    {"x_of_a_vertical_line", {5, 0}, {5, 10}, 3, "x", 5, "x"},
    {"y_of_a_horizontal_line", {0, 7}, {9, 7}, 100, "y", 7, "y"},
    {"extrapolates_beyond_the_points", {0, 0}, {10, 5}, -30, "y", -15, "y"},
    // Multiplied first, divided second, in double, rounded once:
    // 1 + (1 * 2) / 3 as a single.
    {"rounded_once", {0, 1}, {3, 3}, 1, "y", float(1 + (1.0 * 2.0) / 3.0), "y"},
    {"y_on_a_vertical_line_fails", {5, 0}, {5, 10}, 3, "y", 0, "E"},
    {"x_on_a_horizontal_line_fails", {0, 7}, {9, 7}, 3, "X", 0, "E"},
    {"unknown_selector", {0, 0}, {10, 5}, 4, "z", 0, "E"},
    {"empty_selector", {0, 0}, {10, 5}, 4, "", 0, "E"},
    {"selector_longer_than_one_letter", {0, 0}, {10, 5}, 4, "yy", 0, "E"},
    {"selector_with_a_blank", {0, 0}, {10, 5}, 4, " y", 0, "E"},
};

class CoordinateOnLine : public ::testing::TestWithParam<CoordinateCase> {};

TEST_P(CoordinateOnLine, GivesTheCoordinateAndMarksFailures) {
    const CoordinateCase& c = GetParam();
    // A writable copy, because the call overwrites the selector on failure and the table holds
    // literals.
    std::string selector = c.selector;
    EXPECT_EQ(coordinate_on_line(c.p1, c.p2, c.v, selector), c.expected);
    EXPECT_EQ(selector, c.selector_after);
}

INSTANTIATE_TEST_SUITE_P(Cases, CoordinateOnLine, ::testing::ValuesIn(coordinate_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- point_along_segment -------------------------------------------------

struct AlongCase {
    const char* name;
    Point a, b;
    // Fraction of the way from a to b, not limited to 0..1. From (-50, 190) to (0, -200), 0.05
    // gives x = -50 + 50 * 0.05 = -47.5 and y = 190 - 390 * 0.05 = 170.5.
    float t;
    Point expected;
};

void PrintTo(const AlongCase& c, std::ostream* out) { *out << c.name; }

// The y of a slanted segment comes from the line at the rounded x:
// x = 12.25 + 88.25 * 0.15f rounded, then y = 12.25 + ((x - 12.25) * -62.25) / 88.25.
const float rounded_x = float(12.25 + (100.5 - 12.25) * double(0.15f));
// Repeats the end points and t of the last case below, so these must change together. It also
// reads rounded_x, so it has to stay after it.
const float y_at_rounded_x = float(12.25 + ((double(rounded_x) - 12.25) * (-50.0 - 12.25)) / (100.5 - 12.25));

// A vertical segment has no x difference to divide by, so its y has to follow t directly. With
// equal points t must not enter the result at all: 7 + 0 * NaN would be NaN, not 7.
const AlongCase along_cases[] = {
    {"first_criterion_step", {-50, 190}, {0, -200}, 0.05f, {-47.5f, 170.5f}},
    {"t_zero_is_the_first_point", {-50, 190}, {0, -200}, 0, {-50, 190}},
    {"t_one_is_the_second_point", {-50, 190}, {0, -200}, 1, {0, -200}},
    {"extrapolates_forward", {0, 0}, {10, 4}, 2, {20, 8}},
    {"extrapolates_backward", {0, 0}, {10, 4}, -1, {-10, -4}},
    {"vertical_segment", {5, 0}, {5, 10}, 0.25f, {5, 2.5f}},
    {"vertical_segment_downwards", {5, 10}, {5, 0}, 0.25f, {5, 7.5f}},
    {"horizontal_segment", {-80, 270}, {20, 270}, 0.5f, {-30, 270}},
    {"degenerate_segment", {7, 3}, {7, 3}, 0.4f, {7, 3}},
    {"degenerate_segment_any_t", {7, 3}, {7, 3}, -250, {7, 3}},
    {"degenerate_segment_nan_t", {7, 3}, {7, 3}, std::numeric_limits<float>::quiet_NaN(), {7, 3}},
    {"y_through_the_line_equation", {12.25f, 12.25f}, {100.5f, -50}, 0.15f, {rounded_x, y_at_rounded_x}},
};

class PointAlongSegment : public ::testing::TestWithParam<AlongCase> {};

TEST_P(PointAlongSegment, GivesThePoint) {
    const AlongCase& c = GetParam();
    EXPECT_EQ(point_along_segment(c.a, c.b, c.t), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, PointAlongSegment, ::testing::ValuesIn(along_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PointAlongSegment, LineEquationCaseDiffersFromDirectInterpolation) {
    // Guards the last case: interpolating y directly would give another single.
    const float direct_y = float(12.25 + (-50.0 - 12.25) * double(0.15f));
    // direct_y never passes through the rounded x. New numbers for the case must keep the two
    // singles apart, or it would accept either method.
    EXPECT_NE(direct_y, y_at_rounded_x);
}

}  // namespace
}  // namespace veludra
