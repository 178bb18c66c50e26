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
#include "support/test_host.h"
#include "support/trace_reading.h"

namespace veludra {
namespace {

using testing::direction_deg;
using testing::DrawnLine;
using testing::expect_near_point;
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
    expect_near_point(drawn[0].from, {443.837f, 279.879f}, 1e-3, "second ray's end");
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
    expect_near_point(drawn[0].from, {300, -200}, 1e-3, "second ray along BA");
}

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
        const double t = vertical ? (double(shown.from.y) - slide.path_start.y) /
                                        (double(slide.path_end.y) - slide.path_start.y)
                                  : (double(shown.from.x) - slide.path_start.x) /
                                        (double(slide.path_end.x) - slide.path_start.x);
        expect_near_point(shown.from,
                          {float(slide.path_start.x + t * (slide.path_end.x - slide.path_start.x)),
                           float(slide.path_start.y + t * (slide.path_end.y - slide.path_start.y))},
                          1e-3, position);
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
    expect_near_point(final_segment.from, slide.final_left_end, 1e-3, "final segment");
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
