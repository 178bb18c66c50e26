// The second criterion lesson's construction, read from the trace and the
// final screen of a whole-program run: the rules of each stage, and the
// lesson's figures to its own decimals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "lessons/lesson_trace.h"
#include "screen/screen.h"
#include "support/scenario.h"
#include "support/test_host.h"

namespace veludra {
namespace {

using testing::colour_at;
using testing::compare_lit_pixels;
using testing::direction_deg;
using testing::DrawnLine;
using testing::expect_near_point;
using testing::PixelCount;
using testing::ScenarioResult;

constexpr Point A{0, -200};
constexpr Point B{400, -200};
constexpr double Degree = 3.14159265358979 / 180;

// The height of a traced side at `run` along x from its vertex, rising at
// `angle_deg`. The program takes pi as 3.1416, which moves the far end of
// the side from B by a thousandth or two: the exact figures are the
// lesson's checked-in trace's (lesson_table_test.cpp).
double rise(double run, double angle_deg) { return run * std::tan(angle_deg * Degree); }
constexpr double TracedTolerance = 5e-3;

// Menu item 2, then a key at the first prompt: the run stops at the prompt
// after the construction.
const ScenarioResult& constructed() {
    static const ScenarioResult run = testing::run_scenario("down down enter x");
    return run;
}

const testing::TraceLines& construction_trace() {
    static const auto parts = testing::split_at_keys(constructed().trace);
    return parts.at(4);
}

TEST(SecondCriterionConstruction, DrawsItsStagesInOrder) {
    const auto lines = testing::drawn_lines(construction_trace());
    ASSERT_EQ(lines.size(), 1u + 33 + 82 + 1 + 82 + 1 + 16 + 6);

    EXPECT_EQ(lines[0], (DrawnLine{{-200, -200}, {600, -200}, 1}));

    // The side slides: x = -75 ... 0 drawn, the first position skipped.
    for (int n = 0; n < 16; ++n) {
        EXPECT_EQ(lines[1 + 2 * std::size_t(n)].from.x, -75.0f + 5 * n) << "slide " << n;
        EXPECT_EQ(lines[1 + 2 * std::size_t(n)].colour, 14) << "slide " << n;
        EXPECT_EQ(lines[2 + 2 * std::size_t(n)].colour, 0) << "slide " << n;
    }
    EXPECT_EQ(lines[33], (DrawnLine{A, B, 14}));

    // The first angle travels from (-50, 190) to A without turning.
    for (int i = 1; i <= 20; ++i) {
        const std::size_t first = 34 + std::size_t(i - 1) * 4;
        const Point vertex{-50 + 2.5f * i, 190 - 19.5f * i};
        EXPECT_EQ(lines[first].to, vertex) << "step " << i;
        EXPECT_EQ(lines[first + 1].from, vertex) << "step " << i;
        EXPECT_NEAR(direction_deg(vertex, lines[first].from), 36, 1e-3) << "step " << i;
        EXPECT_NEAR(direction_deg(vertex, lines[first + 1].to), 0, 1e-3) << "step " << i;
        EXPECT_EQ(lines[first].colour, 11) << "step " << i;
        EXPECT_EQ(lines[first + 3].colour, 0) << "step " << i;
    }
    EXPECT_EQ(lines[115], (DrawnLine{A, {100, -200}, 11}));
    EXPECT_NEAR(direction_deg(A, lines[114].from), 36, 1e-3);
    // AB again, over the first ray and the gap its last erasure left.
    EXPECT_EQ(lines[116], (DrawnLine{A, B, 14}));

    // The second angle travels from (350, 190) to B, turning 5.8° a step.
    for (int i = 1; i <= 20; ++i) {
        const std::size_t first = 117 + std::size_t(i - 1) * 4;
        const Point vertex{350 + 2.5f * i, 190 - 19.5f * i};
        EXPECT_EQ(lines[first].to, vertex) << "step " << i;
        EXPECT_NEAR(direction_deg(vertex, lines[first + 1].to), 5.8 * i, 1e-3) << "step " << i;
        EXPECT_NEAR(direction_deg(vertex, lines[first].from), 5.8 * i + 64, 1e-3) << "step " << i;
        EXPECT_EQ(lines[first].colour, 15) << "step " << i;
        EXPECT_EQ(lines[first + 2].colour, 0) << "step " << i;
    }
    EXPECT_EQ(lines[197].to, B);
    EXPECT_NEAR(direction_deg(B, lines[198].to), 116, 1e-3);
    EXPECT_NEAR(direction_deg(B, lines[197].from), 180, 1e-3);
    EXPECT_EQ(lines[199], (DrawnLine{A, B, 14}));

    // The side from A: 16 pieces of 20 units of x, each from the last one's
    // end, rising at 36°, running past C to (320, 32.49).
    for (std::size_t k = 0; k < 16; ++k) {
        const DrawnLine& piece = lines[200 + k];
        const float x = 20.0f * float(k + 1);
        EXPECT_EQ(piece.from, k == 0 ? A : lines[199 + k].to) << "piece from A " << k;
        EXPECT_EQ(piece.to.x, x) << "piece from A " << k;
        EXPECT_NEAR(piece.to.y, A.y + rise(x - A.x, 36), TracedTolerance) << "piece from A " << k;
        EXPECT_EQ(piece.colour, 11);
    }
    // The lesson's figures, to two decimals.
    expect_near_point(lines[200].to, {20, -185.47f}, 5e-3, "first piece from A");
    expect_near_point(lines[215].to, {320, 32.49f}, 5e-3, "last piece from A");

    // The side from B: 6 pieces back along x, rising at 64°, to (280, 46.04).
    for (std::size_t k = 0; k < 6; ++k) {
        const DrawnLine& piece = lines[216 + k];
        const float x = 400 - 20.0f * float(k + 1);
        EXPECT_EQ(piece.from, k == 0 ? B : lines[215 + k].to) << "piece from B " << k;
        EXPECT_EQ(piece.to.x, x) << "piece from B " << k;
        EXPECT_NEAR(piece.to.y, B.y + rise(B.x - x, 64), TracedTolerance) << "piece from B " << k;
        EXPECT_EQ(piece.colour, 15);
    }
    expect_near_point(lines[216].to, {380, -158.99f}, 5e-3, "first piece from B");
    expect_near_point(lines[221].to, {280, 46.04f}, 5e-3, "last piece from B");
}

// Each traced side starts from a point plotted at its vertex in the current
// colour: 0 after the key prompt, 15 in a replay, which follows no prompt.
TEST(SecondCriterionConstruction, TracingStartsFromAPlottedVertex) {
    const auto& trace = construction_trace();
    const auto plotted_a = std::find(trace.begin(), trace.end(), "plot_point 0 -200 0");
    const auto plotted_b = std::find(trace.begin(), trace.end(), "plot_point 400 -200 0");
    ASSERT_NE(plotted_a, trace.end());
    ASSERT_NE(plotted_b, trace.end());
    ASSERT_LT(plotted_a, plotted_b);
    EXPECT_EQ(testing::as_drawn_line(*std::prev(plotted_a)), (DrawnLine{A, B, 14}));
    EXPECT_TRUE(plotted_a[1].starts_with("draw_line 0 -200 20 "));
    EXPECT_TRUE(plotted_b[1].starts_with("draw_line 400 -200 380 "));

    const auto replay = testing::split_at_keys(testing::run_scenario("down down enter x y").trace);
    EXPECT_TRUE(testing::contains_line(replay.at(5), "plot_point 0 -200 15"));
    EXPECT_TRUE(testing::contains_line(replay.at(5), "plot_point 400 -200 15"));
}

// The given data as the lesson describes them, each figure alone.
Surface drawn_alone(Point from, Point to, int colour) {
    testing::TestHost host;
    Screen screen(host);
    screen.draw_line(from, to, colour);
    return screen.surface();
}

Surface angle_alone(Point vertex, double opening_deg, int colour) {
    testing::TestHost host;
    Screen screen(host);
    screen.draw_line({float(vertex.x + 100 * std::cos(opening_deg * Degree)),
                      float(vertex.y + 100 * std::sin(opening_deg * Degree))},
                     vertex, colour);
    screen.draw_line(vertex, {vertex.x + 100, vertex.y}, colour);
    return screen.surface();
}

// Beyond the lesson-wide checks (the base line and AB, in
// lesson_table_test.cpp): the traced sides and what the moving copies did to
// the given data.
TEST(SecondCriterionConstruction, LeavesTheTracedSidesAndTheGivenDataOnTheScreen) {
    const Surface& screen = constructed().surface;
    // The sides over the angles' rays, and both colours where they cross,
    // near (295.34, 14.58).
    EXPECT_EQ(colour_at(screen, {50, float(-200 + 50 * std::tan(36 * Degree))}), 11);
    EXPECT_EQ(colour_at(screen, {350, float(-200 + 50 * std::tan(64 * Degree))}), 15);
    std::set<int> around_c;
    const PixelPoint c = testing::pixel_of({295.34f, 14.58f});
    for (long dy = -1; dy <= 1; ++dy) {
        for (long dx = -1; dx <= 1; ++dx) {
            around_c.insert(screen.at(int(c.x_px + dx), int(c.y_px + dy)));
        }
    }
    EXPECT_TRUE(around_c.contains(11));
    EXPECT_TRUE(around_c.contains(15));

    // The given side stays whole; the given angles keep their rays but lose a
    // few points where moving copies crossed them and were erased.
    EXPECT_EQ(compare_lit_pixels(drawn_alone({-80, 270}, {320, 270}, 14), screen).changed, 0);
    for (const auto& [vertex, opening, colour] :
         {std::tuple{Point{-50, 190}, 36.0, 11}, std::tuple{Point{350, 190}, 64.0, 15}}) {
        const PixelCount count = compare_lit_pixels(angle_alone(vertex, opening, colour), screen);
        EXPECT_GT(count.changed, 0) << "angle at x " << vertex.x;
        EXPECT_LE(count.changed, 15) << "angle at x " << vertex.x << " of " << count.lit;
    }
}

}  // namespace
}  // namespace veludra
