// The first criterion lesson's construction, read from the trace and the final
// screen of a whole-program run, and its swing on a test host. The rules of
// each stage are stated here; the exact figures of the run are its
// checked-in trace's.
#include <gtest/gtest.h>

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
// A + 250 (cos 64°, sin 64°), as the lesson gives it to four decimals.
constexpr Point C{109.5922f, 24.6988f};

// The point at t of the straight path from a to b. The program rounds each
// step's point in its own way; its exact figures are in the lesson's
// checked-in trace (lesson_table_test.cpp), so a step is checked here to
// lie where the lesson says, within a thousandth.
Point along(Point a, Point b, double t) {
    return {float(a.x + (double(b.x) - a.x) * t), float(a.y + (double(b.y) - a.y) * t)};
}
constexpr double PathTolerance = 1e-3;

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

TEST(FirstCriterionConstruction, DrawsItsStagesInOrder) {
    const auto lines = construction_lines();
    ASSERT_EQ(lines.size(), 1u + 82 + 33 + 41 + 21);

    EXPECT_EQ(lines[0], (DrawnLine{{-200, -200}, {600, -200}, 1}));

    // The angle travels from (400, 190) to A in 20 drawn and erased steps,
    // without turning.
    for (int i = 1; i <= 20; ++i) {
        const std::size_t first = 1 + std::size_t(i - 1) * 4;
        const Point vertex{400.0f - 20 * i, 190 - 19.5f * i};
        EXPECT_EQ(lines[first].to, vertex) << "angle step " << i;
        EXPECT_EQ(lines[first + 1].from, vertex) << "angle step " << i;
        EXPECT_NEAR(testing::direction_deg(vertex, lines[first + 1].to), 0, 1e-3) << "angle step " << i;
        EXPECT_NEAR(testing::direction_deg(vertex, lines[first].from), 64, 1e-3) << "angle step " << i;
        EXPECT_EQ(lines[first].colour, 15) << "angle step " << i;
        EXPECT_EQ(lines[first + 2].colour, 0) << "angle step " << i;
        EXPECT_EQ(lines[first + 2].from, lines[first].from) << "angle step " << i;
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

    // The second side swings: its first end to A, its second end to C, each
    // a twentieth of its path further at every step, drawn and erased.
    const Point c = lines[156].to;
    EXPECT_EQ(lines[156], (DrawnLine{A, c, 11}));
    expect_near_point(c, C, 1e-3, "AC, against the lesson's four decimals");
    for (int i = 1; i <= 20; ++i) {
        const DrawnLine& shown = lines[116 + 2 * std::size_t(i - 1)];
        const DrawnLine& erased = lines[117 + 2 * std::size_t(i - 1)];
        const std::string step = "swing step " + std::to_string(i);
        expect_near_point(shown.from, along({-50, 190}, A, i / 20.0), PathTolerance, step);
        expect_near_point(shown.to, along({200, 190}, C, i / 20.0), PathTolerance, step);
        EXPECT_EQ(shown.colour, 11) << step;
        EXPECT_EQ(erased, (DrawnLine{shown.from, shown.to, 0})) << step;
    }
    EXPECT_EQ(lines[116].from, (Point{-47.5f, 170.5f})) << "first swing position";
    // The lesson gives the other end to two decimals.
    expect_near_point(lines[116].to, {195.48f, 181.73f}, 5e-3, "first swing position");

    // The third side grows from C in 21 lines, the first C itself, the last
    // ending at B, each a twentieth of CB longer; nothing is erased.
    for (int k = 0; k <= 20; ++k) {
        const DrawnLine& piece = lines[157 + std::size_t(k)];
        const std::string line = "third side line " + std::to_string(k);
        EXPECT_EQ(piece.from, c) << line;
        expect_near_point(piece.to, along(c, B, k / 20.0), PathTolerance, line);
        EXPECT_EQ(piece.colour, 11) << line;
    }
    EXPECT_EQ(lines[157].to, lines[157].from);
    EXPECT_EQ(lines[177].to, B);
}

// The triangle's other sides over what the lesson-wide checks see (the base
// line, AB and the given data, in lesson_table_test.cpp).
TEST(FirstCriterionConstruction, LeavesTheSidesToCOnTheScreen) {
    const Surface& screen = constructed().surface;
    EXPECT_EQ(colour_at(screen, C), 11) << "C";
    EXPECT_EQ(colour_at(screen, {(A.x + C.x) / 2, (A.y + C.y) / 2}), 11) << "AC";
    EXPECT_EQ(colour_at(screen, {(B.x + C.x) / 2, (B.y + C.y) / 2}), 11) << "CB";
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

    expect_near_point(landing, C, 1e-3, "the landing, against the lesson's four decimals");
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
        const std::string step = "step " + std::to_string(i);
        expect_near_point(drawn[2 * std::size_t(i - 1)].from, along({0, 0}, {-100, -100}, i / 20.0),
                          PathTolerance, step);
        expect_near_point(drawn[2 * std::size_t(i - 1)].to, along({10, 0}, {300, 100}, i / 20.0),
                          PathTolerance, step);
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
        const std::string step = "step " + std::to_string(i);
        EXPECT_EQ(drawn[2 * std::size_t(i - 1)].from.x, 0) << step;
        expect_near_point(drawn[2 * std::size_t(i - 1)].from, along({0, 100}, {0, -100}, i / 20.0),
                          PathTolerance, step);
        expect_near_point(drawn[2 * std::size_t(i - 1)].to, along({0, 140}, {40, -100}, i / 20.0),
                          PathTolerance, step);
    }
    EXPECT_EQ(drawn.back(), (DrawnLine{{0, -100}, landing, 2}));
}

}  // namespace
}  // namespace veludra
