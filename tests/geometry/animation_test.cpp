// The angle and segment moves, on a Screen with a ticking test clock and no
// keys, read back through the trace (and the surface where protection of the
// data rows is the point).
#include "geometry/animation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "screen/screen.h"
#include "support/expected_moves.h"
#include "support/test_host.h"
#include "support/trace_reading.h"

namespace veludra {
namespace {

using testing::angle_move_lines;
using testing::angle_ray_lines;
using testing::direction_deg;
using testing::DrawnLine;
using testing::expect_near_point;
using testing::first_mismatch;
using testing::TestHost;
using testing::TraceLog;

class AnimationTest : public ::testing::Test {
protected:
    std::vector<DrawnLine> lines() const { return testing::drawn_lines(log.lines); }
    std::vector<std::string> moves() const { return testing::moves(log.lines); }

    TestHost host;
    TraceLog log;
    Screen screen{host, &log};
};

TEST_F(AnimationTest, AngleRaysDrawSecondRayInwardThenFirstRayFromThePen) {
    draw_angle_rays(screen, {400, 190}, 64, 0, 100, 15);

    const auto drawn = lines();
    ASSERT_EQ(drawn.size(), 2u);
    const Point second_end = angle_ray_lines({400, 190}, 64, 0, 100, 15)[0].from;
    EXPECT_EQ(drawn[0].from, second_end);
    // A sanity check of the expected end's formula, not of its rounding.
    expect_near_point(second_end, {443.837f, 279.879f}, 1e-3, "second ray's end");
    EXPECT_EQ(drawn[0].to, (Point{400, 190}));
    EXPECT_EQ(drawn[1].from, (Point{400, 190}));
    EXPECT_EQ(drawn[1].to, (Point{500, 190}));
    EXPECT_EQ(drawn[0].colour, 15);
    EXPECT_EQ(drawn[1].colour, 15);
    EXPECT_EQ(screen.pen(), (Point{500, 190}));
}

TEST_F(AnimationTest, AngleRaysWithOpeningZeroRetraceOneLine) {
    draw_angle_rays(screen, {-50, 190}, 0, 0, 100, 11);

    const auto drawn = lines();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].from, (Point{50, 190}));
    EXPECT_EQ(drawn[0].to, (Point{-50, 190}));
    EXPECT_EQ(drawn[1].from, (Point{-50, 190}));
    EXPECT_EQ(drawn[1].to, (Point{50, 190}));
}

TEST_F(AnimationTest, AngleRaysOpenAnticlockwiseFromTheDirection) {
    draw_angle_rays(screen, {400, -200}, 64, 116, 100, 15);

    const auto drawn = lines();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_NEAR(direction_deg({400, -200}, drawn[1].to), 116, 1e-3);
    EXPECT_NEAR(direction_deg({400, -200}, drawn[0].from), 180, 1e-3);
    const Point second_end = angle_ray_lines({400, -200}, 64, 116, 100, 15)[0].from;
    EXPECT_EQ(drawn[0].from, second_end);
    // With pi as 3.1416 the second ray ends a little off BA: a sanity check of
    // the formula, not of the rounding.
    expect_near_point(second_end, {300, -200}, 1e-3, "second ray along BA");
}

struct AngleRays {
    const char* name;
    Point vertex;
    float opening_deg;
    float direction_deg;
    float length;
};

void PrintTo(const AngleRays& rays, std::ostream* out) { *out << rays.name; }

class AngleRaysTest : public AnimationTest, public ::testing::WithParamInterface<AngleRays> {};

// Each ray end is the vertex plus length times the cosine and sine of its
// angle in double, rounded once; the second angle is the opening's radians
// plus the first ray's rounded radians, rounded once.
TEST_P(AngleRaysTest, RayEndsAreTheRoundedEndsOfTheirAngles) {
    const AngleRays& rays = GetParam();
    draw_angle_rays(screen, rays.vertex, rays.opening_deg, rays.direction_deg, rays.length, 9);
    EXPECT_EQ(lines(), angle_ray_lines(rays.vertex, rays.opening_deg, rays.direction_deg,
                                       rays.length, 9));
}

INSTANTIATE_TEST_SUITE_P(
    GivenAndMoved, AngleRaysTest,
    ::testing::Values(
        // The given angles of the four construction lessons.
        AngleRays{"first_criterion", {400, 190}, 64, 0, 100},
        AngleRays{"second_criterion_first", {-50, 190}, 36, 0, 100},
        AngleRays{"second_criterion_second", {350, 190}, 64, 0, 100},
        AngleRays{"three_angles_1", {-180, 210}, 36, 0, 100},
        AngleRays{"three_angles_2", {100, 210}, 80, 0, 100},
        AngleRays{"three_angles_3", {400, 210}, 64, 0, 100},
        // Where they come to rest, and positions on the way.
        AngleRays{"at_b_116", {400, -200}, 64, 116, 100},
        AngleRays{"at_c_216", {147.66983f, -92.71088f}, 80, 216, 50},
        AngleRays{"turning_step_7", {367.5f, 53.5f}, 64, 40.6f, 100},
        AngleRays{"turning_step_13", {102.33f, 12.77f}, 80, 140.4f, 50},
        AngleRays{"meeting_36", {200, -200}, 80, 36, 100}),
    [](const auto& info) { return std::string(info.param.name); });

struct AngleMove {
    const char* name;
    Point target;
    float target_direction_deg;
    Point start;
    float start_direction_deg;
    float opening_deg;
    // Expected per step, from the start.
    Point vertex_step;
    double direction_step_deg;
};

void PrintTo(const AngleMove& move, std::ostream* out) { *out << move.name; }

class AnimateAngleTest : public AnimationTest, public ::testing::WithParamInterface<AngleMove> {};

TEST_P(AnimateAngleTest, TwentyStepsAwayFromTheStartDrawnPausedErasedThenLeftAtTheTarget) {
    const AngleMove& move = GetParam();
    animate_angle(screen, move.target, move.target_direction_deg, move.start,
                  move.start_direction_deg, move.opening_deg, 100, 15);

    const auto all = moves();
    const auto drawn = lines();
    ASSERT_EQ(all.size(), 20u * 5 + 2);
    ASSERT_EQ(drawn.size(), 20u * 4 + 2);
    for (int i = 1; i <= 20; ++i) {
        const std::string step = "step " + std::to_string(i);
        const std::size_t first = std::size_t(i - 1) * 4;
        const Point vertex{move.start.x + i * move.vertex_step.x,
                           move.start.y + i * move.vertex_step.y};
        EXPECT_EQ(all[std::size_t(i - 1) * 5 + 2], "pause_seconds 0.5") << step;
        for (std::size_t k = 0; k < 4; ++k) {
            EXPECT_EQ(drawn[first + k].colour, k < 2 ? 15 : 0) << step;
        }
        // The erasing pair retraces the drawing pair exactly.
        EXPECT_EQ(drawn[first + 2].from, drawn[first].from) << step;
        EXPECT_EQ(drawn[first + 3].to, drawn[first + 1].to) << step;
        EXPECT_EQ(drawn[first].to, vertex) << step;
        EXPECT_EQ(drawn[first + 1].from, vertex) << step;
        // The rays' directions, a sanity check of the turning; the exact ray
        // ends are compared in EveryLineIsTheRoundedFigure.
        const double direction = move.start_direction_deg + i * move.direction_step_deg;
        EXPECT_NEAR(direction_deg(vertex, drawn[first + 1].to), direction, 1e-3) << step;
        EXPECT_NEAR(direction_deg(vertex, drawn[first].from),
                    std::fmod(direction + move.opening_deg, 360), 1e-3)
            << step;
    }
    // Left drawn at the target, as at step 20.
    EXPECT_EQ(drawn[80].to, move.target);
    EXPECT_EQ(drawn[80].from, drawn[76].from);
    EXPECT_EQ(drawn[81].to, drawn[77].to);
    EXPECT_EQ(drawn[80].colour, 15);
    EXPECT_EQ(drawn[81].colour, 15);
    // The caller's given angle at the start is left alone.
    if (move.start != move.target) {
        for (const DrawnLine& line : drawn) {
            EXPECT_NE(line.from, move.start);
            EXPECT_NE(line.to, move.start);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Moves, AnimateAngleTest,
    ::testing::Values(
        // The first criterion's angle travelling down to A.
        AngleMove{"down_to_a", {0, -200}, 0, {400, 190}, 0, 64, {-20, -19.5f}, 0},
        // The second criterion's angle at B, turning onto BA.
        AngleMove{"turning_to_b", {400, -200}, 116, {350, 190}, 0, 64, {2.5f, -19.5f}, 5.8},
        AngleMove{"in_place", {100, 50}, 30, {100, 50}, 30, 45, {0, 0}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct WholeMove {
    const char* name;
    Point target;
    float target_direction_deg;
    Point start;
    float start_direction_deg;
    float opening_deg;
    float length;
};

void PrintTo(const WholeMove& move, std::ostream* out) { *out << move.name; }

class AnimateAngleExactTest : public AnimationTest,
                              public ::testing::WithParamInterface<WholeMove> {};

// Every line of the move is the rounded figure: the step sizes stored as
// singles, each step's vertex and direction rounded once, and the rays of
// draw_angle_rays at that position.
TEST_P(AnimateAngleExactTest, EveryLineIsTheRoundedFigure) {
    const WholeMove& move = GetParam();
    animate_angle(screen, move.target, move.target_direction_deg, move.start,
                  move.start_direction_deg, move.opening_deg, move.length, 12);
    const auto drawn = lines();
    ASSERT_EQ(drawn.size(), 82u);
    EXPECT_EQ(first_mismatch(drawn, 0,
                             angle_move_lines(move.target, move.target_direction_deg, move.start,
                                              move.start_direction_deg, move.opening_deg,
                                              move.length, 12)),
              "");
}

INSTANTIATE_TEST_SUITE_P(
    Moves, AnimateAngleExactTest,
    ::testing::Values(
        WholeMove{"down_to_a", {0, -200}, 0, {400, 190}, 0, 64, 100},
        WholeMove{"turning_to_b", {400, -200}, 116, {350, 190}, 0, 64, 100},
        // Steps that no single holds exactly: moves like the three-angles
        // lesson's, onto a C of the first triangle and on to the next size.
        WholeMove{"onto_c", {147.66983f, -92.71088f}, 216, {100, 210}, 0, 80, 50},
        WholeMove{"onto_b", {200, -200}, 116, {400, 210}, 0, 64, 50},
        WholeMove{"c_to_next_size", {177.2038f, -71.25306f}, 216, {147.66983f, -92.71088f},
                  216, 80, 50},
        WholeMove{"uneven_thirds", {1, 2.0f / 3}, 100.0f / 3, {-1.0f / 3, 7}, 1, 45, 70}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnimationTest, AngleTurningOntoBaEndsWithRaysAt116And180) {
    animate_angle(screen, {400, -200}, 116, {350, 190}, 0, 64, 100, 15);
    const auto drawn = lines();
    ASSERT_EQ(drawn.size(), 82u);
    EXPECT_NEAR(direction_deg({400, -200}, drawn[81].to), 116, 1e-3);
    EXPECT_NEAR(direction_deg({400, -200}, drawn[80].from), 180, 1e-3);
}

struct Slide {
    const char* name;
    Point path_start;
    Point path_end;
    float length;
    int positions;  // visited by the stepping
    // Positions skipped for lying within one unit of 270, 230 or 190, as
    // the x (or on a vertical path the y) of the left end.
    std::vector<float> skipped;
    Point final_left_end;
};

void PrintTo(const Slide& slide, std::ostream* out) { *out << slide.name; }

class SlideTest : public AnimationTest, public ::testing::WithParamInterface<Slide> {};

// The left end at `along` (its x, or on a vertical path its y): the height
// comes from the path's line a x + b y + c = 0 through the two points, with
// a = y2 - y1, b = x1 - x2 and c = (x2 - x1) y1 - (y2 - y1) x1 stored as
// singles, and y = (-a x - c) / b rounded once.
Point path_point(const Slide& slide, float along) {
    const Point p = slide.path_start;
    const Point q = slide.path_end;
    if (p.x == q.x) return {p.x, along};
    const float a = float(double(q.y) - p.y);
    const float b = float(double(p.x) - q.x);
    const float c = float((double(q.x) - p.x) * p.y - (double(q.y) - p.y) * p.x);
    return {along, float((-double(a) * along - c) / b)};
}

TEST_P(SlideTest, DrawsEachUnprotectedPositionThenLeavesTheFinalSegment) {
    const Slide& slide = GetParam();
    slide_segment_along_line(screen, slide.path_start, slide.path_end, slide.length, 14);

    const bool vertical = slide.path_start.x == slide.path_end.x;
    const float from = vertical ? slide.path_start.y : slide.path_start.x;
    const float to = vertical ? slide.path_end.y : slide.path_end.x;
    const float step = to >= from ? 5.0f : -5.0f;
    std::vector<float> expected_drawn;
    for (int k = 0; k < slide.positions; ++k) {
        const float along = from + k * step;
        if (std::find(slide.skipped.begin(), slide.skipped.end(), along) == slide.skipped.end()) {
            expected_drawn.push_back(along);
        }
    }

    const auto all = moves();
    ASSERT_EQ(all.size(), expected_drawn.size() * 3 + 1);
    const auto drawn = lines();
    for (std::size_t n = 0; n < expected_drawn.size(); ++n) {
        const std::string position = "drawn position " + std::to_string(n);
        const DrawnLine& shown = drawn[2 * n];
        const DrawnLine& erased = drawn[2 * n + 1];
        EXPECT_EQ(all[3 * n + 1], "pause_seconds 0.05") << position;
        EXPECT_EQ(vertical ? shown.from.y : shown.from.x, expected_drawn[n]) << position;
        // On the straight path from start to end, horizontal, of the length.
        EXPECT_EQ(shown.from, path_point(slide, expected_drawn[n])) << position;
        EXPECT_EQ(shown.to, (Point{shown.from.x + slide.length, shown.from.y})) << position;
        for (const float height : {270.0f, 230.0f, 190.0f}) {
            EXPECT_GT(std::fabs(shown.from.y - height), 1) << position;
        }
        EXPECT_EQ(shown.colour, 14) << position;
        EXPECT_EQ(erased.from, shown.from) << position;
        EXPECT_EQ(erased.to, shown.to) << position;
        EXPECT_EQ(erased.colour, 0) << position;
    }
    const DrawnLine& final_segment = drawn.back();
    EXPECT_EQ(final_segment.colour, 14);
    EXPECT_EQ(final_segment.from, slide.final_left_end);
    EXPECT_EQ(final_segment.to.x, final_segment.from.x + slide.length);
    EXPECT_EQ(final_segment.to.y, final_segment.from.y);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, SlideTest,
    ::testing::Values(
        // The first side of the first two criteria: 17 positions, the first at
        // the given side's own height.
        Slide{"onto_the_base", {-80, 270}, {0, -200}, 400, 17, {-80}, {0, -200}},
        // Starts on row 4's height and crosses row 6's at x = -35 (189.7).
        Slide{"across_row_six", {-80, 230}, {400, -200}, 100, 97, {-80, -35}, {400, -200}},
        Slide{"leftwards", {-80, 270}, {-300, -200}, 400, 45, {-80}, {-300, -200}},
        // 12 is not a multiple of 5: the stepping and the segment stop short.
        Slide{"falls_short", {0, 0}, {12, -12}, 30, 3, {}, {10, -10}},
        // The last position lies at a protected height: the segment stays at
        // the last drawn position, on the path.
        Slide{"ends_protected", {-80, 100}, {0, 190}, 50, 17, {0}, {-5, 184.375f}},
        // Vertical paths step y by 5 towards the end, with the same protection.
        Slide{"vertical_down", {50, 280}, {50, 180}, 10, 21, {270, 230, 190}, {50, 180}},
        Slide{"vertical_up", {50, -200}, {50, -180}, 10, 5, {}, {50, -180}},
        // Nothing can be drawn: the segment stays at the path's end.
        Slide{"all_protected", {-80, 230}, {-60, 230}, 40, 5, {-80, -75, -70, -65, -60},
              {-60, 230}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnimationTest, SlideWithoutAPathDrawsNothingAndTakesNoTime) {
    slide_segment_along_line(screen, {-80, 270}, {-80, 270}, 400, 14);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(host.clock_readings, 0);
}

// Pixel rows of the given segments stay whole while copies slide past them.
TEST_F(AnimationTest, SlideLeavesTheGivenSegmentsUncut) {
    struct Given {
        float y;
        float length;
    };
    const Given given[] = {{270, 400}, {230, 300}, {190, 250}};
    for (const Given& segment : given) {
        screen.draw_line({-80, segment.y}, {-80 + segment.length, segment.y}, 14);
    }
    slide_segment_along_line(screen, {-80, 270}, {0, -200}, 400, 14);
    slide_segment_along_line(screen, {-80, 230}, {400, -200}, 300, 14);
    slide_segment_along_line(screen, {-80, 190}, {-100, -200}, 250, 14);

    for (const Given& segment : given) {
        const PixelPoint left = screen.window().to_pixel({-80, segment.y});
        const PixelPoint right = screen.window().to_pixel({-80 + segment.length, segment.y});
        for (long x_px = left.x_px; x_px <= right.x_px; ++x_px) {
            ASSERT_EQ(screen.surface().at(int(x_px), int(left.y_px)), 14)
                << "y " << segment.y << " column " << x_px;
        }
    }
}

}  // namespace
}  // namespace veludra
