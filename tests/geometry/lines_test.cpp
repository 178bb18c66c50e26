// The line routines, checked exactly: every expected value is a single, taken
// from the routine's formula evaluated in double and rounded once where the
// routine stores it.
#include "geometry/lines.h"

#include <gtest/gtest.h>

#include "geometry_printing.h"

namespace veludra {
namespace {

constexpr float sentinel = -12345.5f;
const Line sentinel_line{sentinel, sentinel, sentinel};
const Point sentinel_point{sentinel, sentinel};

// ---- line_through_points -------------------------------------------------

struct ThroughCase {
    const char* name;
    Point p1, p2;
    Line expected;
};

void PrintTo(const ThroughCase& c, std::ostream* out) { *out << c.name; }

const ThroughCase through_cases[] = {
    {"x_axis_base", {0, 0}, {225, 0}, {0, -225, 0}},
    {"first_side_of_the_centre_lessons", {225, 0}, {150, 168}, {168, 75, -37800}},
    {"vertical_has_b_zero", {5, 0}, {5, 10}, {10, 0, -50}},
    {"horizontal_has_a_zero", {3, 7}, {9, 7}, {0, -6, 42}},
    {"reversed_points_negate_the_line", {150, 168}, {225, 0}, {-168, -75, 37800}},
    // c in one double expression, rounded once: 21.720001220703125. Rounding
    // each product and the difference to single on the way gives 21.719997.
    {"c_rounded_once",
     {0.3f, 217.5f},
     {0.1f, 0.1f},
     {float(double(0.1f) - 217.5f), float(double(0.3f) - 0.1f),
      float((double(0.1f) - 0.3f) * 217.5f - (double(0.1f) - 217.5f) * 0.3f)}},
};

class LineThroughPoints : public ::testing::TestWithParam<ThroughCase> {};

TEST_P(LineThroughPoints, GivesTheLineAndFlagOne) {
    const ThroughCase& c = GetParam();
    Line line = sentinel_line;
    float flag = sentinel;
    line_through_points(c.p1, c.p2, line, flag);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(line, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, LineThroughPoints, ::testing::ValuesIn(through_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LineThroughPoints, RoundingCaseDiffersFromStepwiseSingles) {
    // Guards the case above: it only tells the two evaluations apart if the
    // stepwise one really comes out differently.
    const float dx = 0.1f - 0.3f;
    const float dy = 0.1f - 217.5f;
    const float first = dx * 217.5f;
    const float second = dy * 0.3f;
    EXPECT_NE(float(first - second), through_cases[5].expected.c);
}

TEST(LineThroughPoints, EqualPointsGiveFlagZeroAndLeaveTheLine) {
    Line line = sentinel_line;
    float flag = sentinel;
    line_through_points({150, 168}, {150, 168}, line, flag);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(line, sentinel_line);
}

// ---- intersect_lines -----------------------------------------------------

struct MeetingCase {
    const char* name;
    Line first, second;
    Point expected;
};

void PrintTo(const MeetingCase& c, std::ostream* out) { *out << c.name; }

const MeetingCase meeting_cases[] = {
    // The first orthocentre: altitude 1 (x = 150) and altitude 2 through the origin.
    {"first_orthocentre", {225, 0, -33750}, {-75, 168, 0}, {150, float(2531250.0 / 37800.0)}},
    {"axes", {1, 0, 0}, {0, 1, 0}, {0, 0}},
    {"x_equals_599_and_a_slant", {1, 0, -599}, {1, -1, 0}, {599, 599}},
    // d = p - q = 1*3 - 2*2 = -1: x = (2*(-7) - 5*3) / -1, y = (5*2 - 1*(-7)) / -1.
    {"general", {1, 2, 5}, {2, 3, -7}, {29, -17}},
};

class IntersectLines : public ::testing::TestWithParam<MeetingCase> {};

TEST_P(IntersectLines, GivesTheMeetingPointAndFlagOne) {
    const MeetingCase& c = GetParam();
    Point meeting = sentinel_point;
    float flag = sentinel;
    intersect_lines(c.first, c.second, meeting, flag);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(meeting, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, IntersectLines, ::testing::ValuesIn(meeting_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(IntersectLines, FirstOrthocentreIsTheSingleNearest66_96429) {
    Point meeting = sentinel_point;
    float flag = sentinel;
    intersect_lines({225, 0, -33750}, {-75, 168, 0}, meeting, flag);
    EXPECT_EQ(meeting.y, 66.96429f);
}

struct NoMeetingCase {
    const char* name;
    Line first, second;
    float expected_flag;
};

void PrintTo(const NoMeetingCase& c, std::ostream* out) { *out << c.name; }

// 1 + 2^-12 and 1 + 2^-11 are singles; (1 + 2^-12)^2 = 1 + 2^-11 + 2^-24 is
// not, and rounds (a tie, to even) to 1 + 2^-11. So p = q as singles although
// the exact products differ: the lines count as parallel.
constexpr float one_plus_2e_12 = 1.0f + 1.0f / 4096;
constexpr float one_plus_2e_11 = 1.0f + 1.0f / 2048;

const NoMeetingCase no_meeting_cases[] = {
    {"parallel_edge_lines", {0, 1, -299}, {0, 1, 301}, 0},
    {"parallel_multiples", {1, 2, 3}, {2, 4, 5}, 0},
    {"line_with_itself", {168, 75, -37800}, {168, 75, -37800}, -1},
    {"same_line_as_a_multiple", {1, 2, 3}, {-2, -4, -6}, -1},
    {"same_vertical_line", {225, 0, -33750}, {1, 0, -150}, -1},
    // With b1 = b2 = 0, c1*b2 = c2*b1 holds for any c: the ratio to a must
    // decide, or two distinct vertical lines would be called the same.
    {"distinct_verticals_are_parallel", {1, 0, -150}, {1, 0, -151}, 0},
    {"distinct_horizontals_are_parallel", {0, 1, -150}, {0, 2, -151}, 0},
    {"products_equal_only_as_singles_parallel",
     {one_plus_2e_12, 1, 0}, {one_plus_2e_11, one_plus_2e_12, 1}, 0},
    {"products_equal_only_as_singles_same", {one_plus_2e_12, 1, 0}, {one_plus_2e_11, one_plus_2e_12, 0},
     -1},
    {"degenerate_with_degenerate", {0, 0, 5}, {0, 0, 7}, -1},
};

class IntersectLinesWithoutMeeting : public ::testing::TestWithParam<NoMeetingCase> {};

TEST_P(IntersectLinesWithoutMeeting, ReportsAndLeavesThePoint) {
    const NoMeetingCase& c = GetParam();
    Point meeting = sentinel_point;
    float flag = sentinel;
    intersect_lines(c.first, c.second, meeting, flag);
    EXPECT_EQ(flag, c.expected_flag);
    EXPECT_EQ(meeting, sentinel_point);
}

INSTANTIATE_TEST_SUITE_P(Cases, IntersectLinesWithoutMeeting, ::testing::ValuesIn(no_meeting_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(IntersectLines, NearlyParallelLinesStillMeetFarAway) {
    Point meeting = sentinel_point;
    float flag = sentinel;
    // p = 1, q = 1 - 2^-20, d = 2^-20: no tolerance, so they meet at
    // x = (1*1 - 0*1) / d = 2^20, y = (0 - 1*1) / d = -2^20.
    intersect_lines({1, 1, 0}, {1 - 1.0f / (1 << 20), 1, 1}, meeting, flag);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(meeting, (Point{1 << 20, -(1 << 20)}));
}

// ---- perpendicular_through_point ----------------------------------------

struct PerpendicularCase {
    const char* name;
    Line line;
    Point through;
    Line expected;
};

void PrintTo(const PerpendicularCase& c, std::ostream* out) { *out << c.name; }

const PerpendicularCase perpendicular_cases[] = {
    {"x_axis_through_apex", {0, -225, 0}, {150, 168}, {225, 0, -33750}},
    {"first_side_through_origin", {168, 75, -37800}, {0, 0}, {-75, 168, 0}},
    {"horizontal_line", {0, 2, 3}, {1, 1}, {-2, 0, 2}},
    {"vertical_line", {4, 0, -8}, {1, 3}, {0, 4, -12}},
    {"general", {1, 2, 3}, {5, 7}, {-2, 1, 3}},
};

class PerpendicularThroughPoint : public ::testing::TestWithParam<PerpendicularCase> {};

TEST_P(PerpendicularThroughPoint, RewritesTheLineInPlace) {
    const PerpendicularCase& c = GetParam();
    Line line = c.line;
    float flag = sentinel;
    perpendicular_through_point(line, c.through, flag);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(line, c.expected);
    // The new line passes through the point and its normal is the old direction.
    EXPECT_EQ(double(line.a) * c.through.x + double(line.b) * c.through.y + line.c, 0.0);
}

INSTANTIATE_TEST_SUITE_P(Cases, PerpendicularThroughPoint, ::testing::ValuesIn(perpendicular_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PerpendicularThroughPoint, DegenerateLineIsLeftAndGivesFlagZero) {
    Line line{0, 0, 5};
    float flag = sentinel;
    perpendicular_through_point(line, {150, 168}, flag);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(line, (Line{0, 0, 5}));
}

// ---- line_across_window --------------------------------------------------

struct AcrossCase {
    const char* name;
    Line line;
    Point first_end, second_end;
};

void PrintTo(const AcrossCase& c, std::ostream* out) { *out << c.name; }

const AcrossCase across_cases[] = {
    {"vertical_altitude", {225, 0, -33750}, {150, 299}, {150, -301}},
    // d = -75 against y = 299 and against y = -301:
    // x1 = (168 * -299 - 0 * 1) / -75, y1 = (0 * 0 - -75 * -299) / -75, and so on.
    {"slant_ends_far_outside",
     {-75, 168, 0},
     {float((168.0 * -299 - 0.0) / -75.0), float((0.0 - -75.0 * -299) / -75.0)},
     {float((168.0 * 301 - 0.0) / -75.0), float((0.0 - -75.0 * 301) / -75.0)}},
    {"x_axis_uses_the_verticals", {0, 220.5f, 0}, {599, 0}, {-201, 0}},
    {"horizontal_above", {0, -2, 100}, {599, 50}, {-201, 50}},
    {"diagonal", {1, -1, 0}, {299, 299}, {-301, -301}},
};

class LineAcrossWindow : public ::testing::TestWithParam<AcrossCase> {};

TEST_P(LineAcrossWindow, GivesBothEndsAndFlagOne) {
    const AcrossCase& c = GetParam();
    Point first = sentinel_point;
    Point second = sentinel_point;
    float flag = sentinel;
    line_across_window(c.line, first, second, flag);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(first, c.first_end);
    EXPECT_EQ(second, c.second_end);
}

INSTANTIATE_TEST_SUITE_P(Cases, LineAcrossWindow, ::testing::ValuesIn(across_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LineAcrossWindow, FarEndsAreTheSinglesNearest669_76And674_24) {
    Point first = sentinel_point;
    Point second = sentinel_point;
    float flag = sentinel;
    line_across_window({-75, 168, 0}, first, second, flag);
    EXPECT_EQ(first, (Point{669.76f, 299}));
    EXPECT_EQ(second, (Point{-674.24f, -301}));
}

TEST(LineAcrossWindow, DegenerateLineLeavesTheEnds) {
    Point first = sentinel_point;
    Point second = sentinel_point;
    float flag = sentinel;
    line_across_window({0, 0, 5}, first, second, flag);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(first, sentinel_point);
    EXPECT_EQ(second, sentinel_point);
}

TEST(LineAcrossWindow, NegativeZeroACountsAsHorizontal) {
    // The perpendicular of a vertical line through the origin comes out as
    // (-0, b, -0); it must still cross the vertical edge lines.
    Point first = sentinel_point;
    Point second = sentinel_point;
    float flag = sentinel;
    line_across_window({-0.0f, 220.5f, -0.0f}, first, second, flag);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(first, (Point{599, 0}));
    EXPECT_EQ(second, (Point{-201, 0}));
}

}  // namespace
}  // namespace veludra
