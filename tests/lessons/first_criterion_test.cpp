// The first criterion lesson's construction, read from the trace and the final
// screen of a whole-program run, and its swing on a test host.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "lessons/lesson_trace.h"
#include "lessons/move_segment.h"
#include "screen/screen.h"
#include "support/scenario.h"
#include "support/test_host.h"

namespace veludra {
namespace {

using testing::colour_at;
using testing::DrawnLine;
using testing::expect_near_point;
using testing::ScenarioResult;

constexpr Point A{0, -200};
constexpr Point B{400, -200};
// A + 250 (cos 64°, sin 64°).
constexpr Point C{109.5922f, 24.6988f};

// Menu item 1, then a key at the first prompt: the run stops at the prompt
// after the construction.
const ScenarioResult& constructed() {
    static const ScenarioResult run = testing::run_scenario("down enter x");
    return run;
}

std::vector<DrawnLine> construction_lines() {
    const auto parts = testing::split_at_keys(constructed().trace);
    return testing::drawn_lines(parts.at(3));
}

// The given data as the lesson describes them, drawn on a blank screen.
Surface given_data_alone() {
    testing::TestHost host;
    Screen screen(host);
    screen.draw_line({-80, 270}, {320, 270}, 14);
    screen.draw_line({-80, 190}, {170, 190}, 11);
    const double opening = 64 * 3.14159265358979 / 180;
    screen.draw_line({float(400 + 100 * std::cos(opening)), float(190 + 100 * std::sin(opening))},
                     {400, 190}, 15);
    screen.draw_line({400, 190}, {500, 190}, 15);
    return screen.surface();
}

TEST(FirstCriterionConstruction, DrawsItsStagesInOrder) {
    const auto lines = construction_lines();
    ASSERT_EQ(lines.size(), 1u + 82 + 33 + 41 + 21);

    EXPECT_EQ(lines[0], (DrawnLine{{-200, -200}, {600, -200}, 1}));

    // The angle travels from (400, 190) to A in 20 drawn and erased steps.
    for (int i = 1; i <= 20; ++i) {
        const std::size_t first = 1 + std::size_t(i - 1) * 4;
        const Point vertex{400.0f - 20 * i, 190 - 19.5f * i};
        EXPECT_EQ(lines[first].to, vertex) << "angle step " << i;
        EXPECT_EQ(lines[first].colour, 15) << "angle step " << i;
        EXPECT_EQ(lines[first + 2].colour, 0) << "angle step " << i;
    }
    EXPECT_EQ(lines[81].to, A);
    EXPECT_EQ(lines[82], (DrawnLine{A, {100, -200}, 15}));

    // The first side slides: x = -75 ... 0 drawn, the first position skipped.
    for (int n = 0; n < 16; ++n) {
        const DrawnLine& shown = lines[83 + 2 * std::size_t(n)];
        EXPECT_EQ(shown.from.x, -75.0f + 5 * n) << "slide position " << n;
        EXPECT_EQ(shown.colour, 14);
        EXPECT_EQ(lines[84 + 2 * std::size_t(n)].colour, 0);
    }
    EXPECT_EQ(lines[115], (DrawnLine{A, B, 14}));

    // The second side swings: its first end to A, its second end to C.
    for (int i = 1; i <= 20; ++i) {
        const DrawnLine& shown = lines[116 + 2 * std::size_t(i - 1)];
        const double t = i / 20.0;
        const std::string step = "swing step " + std::to_string(i);
        expect_near_point(shown.from, {float(-50 + 50 * t), float(190 - 390 * t)}, 1e-3, step);
        expect_near_point(shown.to, {float(200 + (C.x - 200) * t), float(190 + (C.y - 190) * t)},
                          1e-3, step);
        EXPECT_EQ(shown.colour, 11) << step;
        EXPECT_EQ(lines[117 + 2 * std::size_t(i - 1)].colour, 0) << step;
    }
    expect_near_point(lines[116].from, {-47.5f, 170.5f}, 1e-4, "first swing position");
    expect_near_point(lines[116].to, {195.48f, 181.73f}, 5e-3, "first swing position");
    EXPECT_EQ(lines[156].from, A);
    expect_near_point(lines[156].to, C, 1e-3, "AC");
    EXPECT_EQ(lines[156].colour, 11);

    // The third side grows from C in 21 lines, the first C itself, the last
    // ending at B; nothing is erased.
    for (int k = 0; k <= 20; ++k) {
        const DrawnLine& piece = lines[157 + std::size_t(k)];
        const std::string line = "third side line " + std::to_string(k);
        expect_near_point(piece.from, C, 1e-3, line);
        expect_near_point(piece.to,
                          {float(C.x + k * (B.x - C.x) / 20.0), float(C.y + k * (B.y - C.y) / 20.0)},
                          1e-3, line);
        EXPECT_EQ(piece.colour, 11) << line;
    }
    EXPECT_EQ(lines[157].to, lines[157].from);
    EXPECT_EQ(lines[177].to, B);
}

TEST(FirstCriterionConstruction, LeavesTheTriangleAndTheGivenDataOnTheScreen) {
    const Surface& screen = constructed().surface;
    EXPECT_EQ(colour_at(screen, {-150, -200}), 1) << "base line, left of A";
    EXPECT_EQ(colour_at(screen, {550, -200}), 1) << "base line, right of B";
    // AB yellow between its ends (A itself lies under AC, B under CB).
    for (float x = 3; x <= 396; x += 1) {
        ASSERT_EQ(colour_at(screen, {x, -200}), 14) << "AB at x " << x;
    }
    EXPECT_EQ(colour_at(screen, C), 11) << "C";
    EXPECT_EQ(colour_at(screen, {(A.x + C.x) / 2, (A.y + C.y) / 2}), 11) << "AC";
    EXPECT_EQ(colour_at(screen, {(B.x + C.x) / 2, (B.y + C.y) / 2}), 11) << "CB";
    // No moving copy crosses the given figures.
    EXPECT_EQ(testing::compare_lit_pixels(given_data_alone(), screen).changed, 0);
}

TEST(FirstCriterionFirstPrompt, ShowsOnlyTheGivenData) {
    const ScenarioResult run = testing::run_scenario("down enter");
    EXPECT_EQ(testing::compare_lit_pixels(given_data_alone(), run.surface).changed, 0);
    for (float x = -200; x <= 600; x += 1) {
        ASSERT_EQ(colour_at(run.surface, {x, -200}), 0) << "base row at x " << x;
    }
    EXPECT_TRUE(testing::prints_text(run.trace, " 1° lato :"));
    EXPECT_TRUE(testing::prints_text(run.trace, " 2° lato :"));
    EXPECT_TRUE(testing::prints_text(run.trace, "angolo :"));
    EXPECT_TRUE(testing::prints_text(run.trace, "batti un tasto     (ESC per terminare)"));
}

class MoveSegmentOntoRayTest : public ::testing::Test {
protected:
    std::vector<DrawnLine> lines() const { return testing::drawn_lines(log.lines); }

    testing::TestHost host;
    testing::TraceLog log;
    Screen screen{host, &log};
};

TEST_F(MoveSegmentOntoRayTest, LandsTheSecondEndAtTheSegmentsLengthAlongTheRay) {
    Point landing{-1, -1};
    move_segment_onto_ray(screen, {-50, 190}, {200, 190}, A, landing, 64, 11);

    expect_near_point(landing, C, 1e-3, "landing");
    const auto drawn = lines();
    ASSERT_EQ(drawn.size(), 41u);
    const auto pauses = testing::pauses(log.lines);
    EXPECT_EQ(pauses, testing::repeated({{"0.5", 20}}));
    // Drawn, paused, erased, never at t = 0.
    EXPECT_EQ(testing::moves(log.lines)[1], "pause_seconds 0.5");
    for (const DrawnLine& line : drawn) EXPECT_NE(line.from, (Point{-50, 190}));
    EXPECT_EQ(drawn.back(), (DrawnLine{A, landing, 11}));
    EXPECT_EQ(drawn[38].from, drawn.back().from);
    EXPECT_EQ(drawn[38].to, drawn.back().to);
    EXPECT_EQ(drawn[39].colour, 0);
}

TEST_F(MoveSegmentOntoRayTest, TheMarkerDirectionTakesTheLandingAsGiven) {
    // A landing that is not at the segment's length from the vertex: the
    // segment stretches onto it.
    Point landing{300, 100};
    move_segment_onto_ray(screen, {0, 0}, {10, 0}, {-100, -100}, landing, LandingGiven, 4);

    EXPECT_EQ(landing, (Point{300, 100}));
    const auto drawn = lines();
    ASSERT_EQ(drawn.size(), 41u);
    expect_near_point(drawn[0].from, {-5, -5}, 1e-4, "first end at t = 0.05");
    expect_near_point(drawn[0].to, {24.5f, 5}, 1e-4, "second end at t = 0.05");
    EXPECT_EQ(drawn.back(), (DrawnLine{{-100, -100}, {300, 100}, 4}));
}

TEST_F(MoveSegmentOntoRayTest, AVerticalPathForAnEndStillMovesIt) {
    // The first end travels straight down to the vertex below it.
    Point landing;
    move_segment_onto_ray(screen, {0, 100}, {0, 140}, {0, -100}, landing, 0, 2);

    const auto drawn = lines();
    ASSERT_EQ(drawn.size(), 41u);
    EXPECT_EQ(drawn[0].from, (Point{0, 90}));
    expect_near_point(landing, {40, -100}, 1e-4, "landing along the x axis");
    EXPECT_EQ(drawn.back(), (DrawnLine{{0, -100}, landing, 2}));
}

}  // namespace
}  // namespace veludra
