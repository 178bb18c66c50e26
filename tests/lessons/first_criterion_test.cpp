// The first criterion lesson's construction, read from the trace and the final
// screen of a whole-program run, and its swing on a test host.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "lessons/lesson_trace.h"
#include "lessons/move_segment.h"
#include "screen/screen.h"
#include "support/expected_moves.h"
#include "support/scenario.h"
#include "support/test_host.h"

namespace veludra {
namespace {

using testing::colour_at;
using testing::DrawnLine;
using testing::expect_near_point;
using testing::ScenarioResult;
using testing::single_point_along;
using testing::single_radians;
using testing::single_ray_end;

constexpr Point A{0, -200};
constexpr Point B{400, -200};
// A + 250 (cos 64°, sin 64°), as the lesson gives it to four decimals.
constexpr Point C{109.5922f, 24.6988f};

// C as the swing and the third side reach it: 250 along the ray at 64° in
// radians (1.1170133 as a single) from A, each coordinate rounded once.
Point exact_c() { return single_ray_end(A, 250, single_radians(64)); }

// The swing's t of step i, i / 20 rounded to a single.
float swing_t(int i) { return float(i / 20.0); }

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
    EXPECT_EQ(testing::first_mismatch(lines, 1,
                                      testing::angle_move_lines(A, 0, {400, 190}, 0, 64, 100, 15)),
              "");

    // The first side slides: x = -75 ... 0 drawn, the first position skipped.
    for (int n = 0; n < 16; ++n) {
        const DrawnLine& shown = lines[83 + 2 * std::size_t(n)];
        EXPECT_EQ(shown.from.x, -75.0f + 5 * n) << "slide position " << n;
        EXPECT_EQ(shown.colour, 14);
        EXPECT_EQ(lines[84 + 2 * std::size_t(n)].colour, 0);
    }
    EXPECT_EQ(lines[115], (DrawnLine{A, B, 14}));

    // The second side swings: its first end to A, its second end to C, each
    // the point along its path at t = i / 20 (x interpolated and rounded, y
    // from the path's line at that x).
    const Point c = exact_c();
    for (int i = 1; i <= 20; ++i) {
        const DrawnLine& shown = lines[116 + 2 * std::size_t(i - 1)];
        const std::string step = "swing step " + std::to_string(i);
        EXPECT_EQ(shown.from, single_point_along({-50, 190}, A, swing_t(i))) << step;
        EXPECT_EQ(shown.to, single_point_along({200, 190}, c, swing_t(i))) << step;
        EXPECT_EQ(shown.colour, 11) << step;
        EXPECT_EQ(lines[117 + 2 * std::size_t(i - 1)].from, shown.from) << step;
        EXPECT_EQ(lines[117 + 2 * std::size_t(i - 1)].to, shown.to) << step;
        EXPECT_EQ(lines[117 + 2 * std::size_t(i - 1)].colour, 0) << step;
    }
    EXPECT_EQ(lines[116].from, (Point{-47.5f, 170.5f})) << "first swing position";
    // The lesson gives the other end to two decimals: a sanity check of the
    // formula, not of the rounding.
    expect_near_point(lines[116].to, {195.48f, 181.73f}, 5e-3, "first swing position");
    EXPECT_EQ(lines[156], (DrawnLine{A, c, 11}));
    expect_near_point(c, C, 1e-3, "AC, against the lesson's four decimals");

    // The third side grows from C in 21 lines, the first C itself, the last
    // ending at B; nothing is erased. x = C.x + k (B.x - C.x) / 20 and the
    // height on CB at that x, each rounded once.
    for (int k = 0; k <= 20; ++k) {
        const DrawnLine& piece = lines[157 + std::size_t(k)];
        const std::string line = "third side line " + std::to_string(k);
        const float x = float(c.x + k * (double(B.x) - c.x) / 20);
        const float y = float(c.y + (double(x) - c.x) * (double(B.y) - c.y) / (double(B.x) - c.x));
        EXPECT_EQ(piece.from, c) << line;
        EXPECT_EQ(piece.to, (Point{x, y})) << line;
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

TEST(FirstCriterionTexts, EveryTextStandsAtItsRowAndColumnInEveryPass) {
    testing::expect_lesson_texts("down enter x y",
                                 {{29, 1, "1° CRITERIO DI UGUAGLIANZA dei triangoli"},
                                  {2, 1, " 1° lato :"},
                                  {6, 1, " 2° lato :"},
                                  {6, 50, "angolo :"},
                                  {30, 40, "batti un tasto     (ESC per terminare)"}});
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

    EXPECT_EQ(landing, exact_c());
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
    EXPECT_EQ(drawn[0].from, (Point{-5, -5})) << "first end at t = 0.05";
    EXPECT_EQ(drawn[0].to, (Point{24.5f, 5})) << "second end at t = 0.05";
    for (int i = 1; i <= 20; ++i) {
        EXPECT_EQ(drawn[2 * std::size_t(i - 1)].from,
                  single_point_along({0, 0}, {-100, -100}, swing_t(i)))
            << "step " << i;
        EXPECT_EQ(drawn[2 * std::size_t(i - 1)].to,
                  single_point_along({10, 0}, {300, 100}, swing_t(i)))
            << "step " << i;
    }
    EXPECT_EQ(drawn.back(), (DrawnLine{{-100, -100}, {300, 100}, 4}));
}

TEST_F(MoveSegmentOntoRayTest, AVerticalPathForAnEndStillMovesIt) {
    // The first end travels straight down to the vertex below it.
    Point landing;
    move_segment_onto_ray(screen, {0, 100}, {0, 140}, {0, -100}, landing, 0, 2);

    const auto drawn = lines();
    ASSERT_EQ(drawn.size(), 41u);
    EXPECT_EQ(drawn[0].from, (Point{0, 90}));
    EXPECT_EQ(landing, (Point{40, -100})) << "landing along the x axis";
    for (int i = 1; i <= 20; ++i) {
        EXPECT_EQ(drawn[2 * std::size_t(i - 1)].from,
                  single_point_along({0, 100}, {0, -100}, swing_t(i)))
            << "step " << i;
        EXPECT_EQ(drawn[2 * std::size_t(i - 1)].to,
                  single_point_along({0, 140}, {40, -100}, swing_t(i)))
            << "step " << i;
    }
    EXPECT_EQ(drawn.back(), (DrawnLine{{0, -100}, landing, 2}));
}

}  // namespace
}  // namespace veludra
