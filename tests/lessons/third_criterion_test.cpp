// The three-sides lesson (menu item 0) run whole through the headless host:
// its sweeps, resting lines, readout, vertex C, replay and Esc paths, read
// from the trace and the final screen.
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lessons/lesson_trace.h"
#include "support/scenario.h"
#include "support/test_names.h"

namespace veludra::testing {
namespace {


constexpr std::string_view Heading = "3° CRITERIO DI UGUAGLIANZA dei triangoli";
constexpr std::string_view Marker = "■";

constexpr Point A{0, -200};
constexpr Point B{400, -200};
constexpr Point PA{-2, -198};
constexpr Point PB{402, -198};
constexpr float Side1 = 300;
constexpr float Side2 = 250;

struct LessonRun {
    ScenarioResult result;
    std::vector<Operation> ops;
    std::vector<std::size_t> passes;  // index of each pass's heading
};

// Runs are shared by the tests that read the same keys.
const LessonRun& run(const std::string& keys) {
    static std::map<std::string, LessonRun> runs;
    auto found = runs.find(keys);
    if (found == runs.end()) {
        LessonRun fresh{run_scenario(keys), {}, {}};
        fresh.ops = parse_trace(fresh.result.trace);
        fresh.passes = find_all(fresh.ops, printed(29, 1, Heading));
        found = runs.emplace(keys, std::move(fresh)).first;
    }
    return found->second;
}

// The operations of pass `pass`: from its heading to the next heading or the end.
std::pair<std::size_t, std::size_t> pass_range(const LessonRun& r, std::size_t pass) {
    const std::size_t begin = r.passes.at(pass);
    const std::size_t end = pass + 1 < r.passes.size() ? r.passes[pass + 1] : r.ops.size();
    return {begin, end};
}

// One drawn step of a sweep: the turning side drawn from its pivot, the pause,
// the same line in colour 0, and maybe the arc dot at the free end.
struct SweepStep {
    std::size_t begin;
    std::size_t end;  // one past its last operation
    Point pivot;
    Point free_end;
    int colour;
    bool dotted;
};

struct Sweep {
    std::vector<SweepStep> steps;
    std::size_t begin() const { return steps.front().begin; }
    std::size_t end() const { return steps.back().end; }
};

std::vector<Sweep> sweeps_in(const std::vector<Operation>& ops, std::size_t begin,
                             std::size_t end) {
    std::vector<Sweep> sweeps;
    for (std::size_t i = begin; i + 2 < end; ++i) {
        const Operation& drawn = ops[i];
        if (!is_line(drawn) || colour_of(drawn) == 0) continue;
        const Point pivot = line_from(drawn);
        if (pivot != PA && pivot != PB) continue;
        const Operation& pause = ops[i + 1];
        const Operation& erased = ops[i + 2];
        if (pause.name != "pause_seconds" || pause.numbers != std::vector<float>{0.05f}) continue;
        if (!is_line(erased) || line_from(erased) != pivot || line_to(erased) != line_to(drawn) ||
            colour_of(erased) != 0) {
            continue;
        }
        SweepStep step{i, i + 3, pivot, line_to(drawn), colour_of(drawn), false};
        if (i + 3 < end && ops[i + 3].name == "plot_point") {
            step.dotted = true;
            step.end = i + 4;
        }
        if (sweeps.empty() || sweeps.back().end() != step.begin) sweeps.emplace_back();
        sweeps.back().steps.push_back(step);
        i = step.end - 1;
    }
    return sweeps;
}

Point circle_point(Point centre, float radius, double t) {
    return {float(centre.x + radius * std::cos(t)), float(centre.y + radius * std::sin(t))};
}

// The lesson's figures for the sweep angles are the decimal sums of 0.01
// steps; its single-precision angle lies a few millionths off them, which
// moves a free end by about a thousandth of a unit. The exact ends are the
// lesson's checked-in trace's (lesson_table_test.cpp); here every end is
// checked to lie on its circle, and the first, the last and the resting one
// at the lesson's angles.
constexpr double EndTolerance = 0.005;

double distance(Point p, Point q) { return std::hypot(double(p.x) - q.x, double(p.y) - q.y); }

struct SweepCase {
    const char* what;
    Point pivot;
    Point vertex;
    float length;
    int colour;
    int drawn_steps;
    double first_drawn_t;
    double last_drawn_t;
    double resting_t;
    bool dotted;
};

const SweepCase sweep_cases[] = {
    {"sweep 1: side 2 about B, drawn from 0.65 while its end is left of 600", PB, B, Side2, 11,
     240, 0.65, 3.04, 3.05, true},
    {"sweep 2: side 1 about A, drawn from 2.2916 while its end is right of -200", PA, A, Side1,
     14, 162, 2.2916, 0.6816, 0.6716, true},
    {"sweep 3: side 2 about B again, down to one step past pi - beta", PB, B, Side2, 11, 80,
     3.0916, 2.3016, 2.2916, false},
};

TEST(ThirdCriterionSweeps, EveryPassSweepsThreeTimesWithTheirCountsEndsAndRestingLines) {
    const LessonRun& r = run("enter x x");
    ASSERT_EQ(r.passes.size(), 2u);
    for (std::size_t pass = 0; pass < 2; ++pass) {
        const auto [begin, end] = pass_range(r, pass);
        const std::vector<Sweep> sweeps = sweeps_in(r.ops, begin, end);
        ASSERT_EQ(sweeps.size(), 3u) << "pass " << pass;
        for (std::size_t k = 0; k < 3; ++k) {
            const SweepCase& expected = sweep_cases[k];
            const Sweep& sweep = sweeps[k];
            SCOPED_TRACE(std::string(expected.what) + ", pass " + std::to_string(pass));
            EXPECT_EQ(int(sweep.steps.size()), expected.drawn_steps);
            for (const SweepStep& step : sweep.steps) {
                EXPECT_EQ(step.pivot, expected.pivot);
                EXPECT_NEAR(distance(step.free_end, expected.vertex), expected.length, EndTolerance);
                EXPECT_EQ(step.colour, expected.colour);
                EXPECT_EQ(step.dotted, expected.dotted);
                if (step.dotted) {
                    const Operation& dot = r.ops[step.end - 1];
                    EXPECT_EQ((Point{dot.numbers.at(0), dot.numbers.at(1)}), step.free_end);
                    EXPECT_EQ(colour_of(dot), 3);
                }
            }
            EXPECT_TRUE(near(sweep.steps.front().free_end,
                             circle_point(expected.vertex, expected.length,
                                          expected.first_drawn_t),
                             EndTolerance));
            EXPECT_TRUE(near(sweep.steps.back().free_end,
                             circle_point(expected.vertex, expected.length, expected.last_drawn_t),
                             EndTolerance));
            // The side rests at the first angle that failed the loop's test.
            const Operation& resting = r.ops.at(sweep.end());
            ASSERT_TRUE(is_line(resting));
            EXPECT_EQ(line_from(resting), expected.pivot);
            EXPECT_EQ(colour_of(resting), expected.colour);
            EXPECT_TRUE(near(line_to(resting),
                             circle_point(expected.vertex, expected.length, expected.resting_t),
                             EndTolerance));
        }
    }
}

TEST(ThirdCriterionSweeps, OnlyTheFirstTwoSweepsLeaveArcDots) {
    const LessonRun& r = run("enter x");
    const auto [begin, end] = pass_range(r, 0);
    int cyan_dots = 0;
    for (std::size_t i = begin; i < end; ++i) {
        if (r.ops[i].name == "plot_point") {
            EXPECT_EQ(colour_of(r.ops[i]), 3);
            ++cyan_dots;
        }
    }
    EXPECT_EQ(cyan_dots, 240 + 162);
}

// Around the sweeps: the base drawn again and side 2's copy erased before the
// first, side 1's copy erased before the second, side 2's resting line erased
// before the third; then the readout and the two exact sides to C.
TEST(ThirdCriterionConstruction, BetweenTheSweepsTheCopiesAreErasedAndAfterThemCIsJoined) {
    const LessonRun& r = run("enter x");
    const auto [begin, end] = pass_range(r, 0);
    const std::vector<Sweep> sweeps = sweeps_in(r.ops, begin, end);
    ASSERT_EQ(sweeps.size(), 3u);
    const auto& ops = r.ops;

    EXPECT_TRUE(same_line(ops[sweeps[0].begin() - 2], A, B, 15));
    EXPECT_TRUE(same_line(ops[sweeps[0].begin() - 1], B, {650, -200}, 0));

    const Operation& first_rest = ops[sweeps[0].end()];
    EXPECT_TRUE(same_line(ops[sweeps[0].end() + 1], A, {-300, -200}, 0));
    EXPECT_EQ(sweeps[1].begin(), sweeps[0].end() + 2);

    EXPECT_TRUE(same_line(ops[sweeps[1].end() + 1], line_from(first_rest), line_to(first_rest), 0));
    EXPECT_EQ(sweeps[2].begin(), sweeps[1].end() + 2);

    const std::size_t after = sweeps[2].end() + 1;
    ASSERT_LT(after + 5, ops.size());
    EXPECT_EQ(ops[after].name, "locate");
    EXPECT_EQ(ops[after].numbers, (std::vector<float>{1, 1}));
    EXPECT_EQ(ops[after + 1].name, "print_number");
    EXPECT_EQ(ops[after + 1].numbers, (std::vector<float>{1, 1}));
    EXPECT_EQ(ops[after + 1].text, " .6741305 ");
    EXPECT_EQ(ops[after + 2].name, "print_number");
    EXPECT_EQ(ops[after + 2].numbers, (std::vector<float>{1, 15}));
    EXPECT_EQ(ops[after + 2].text, " .8466449 ");

    const Operation& to_c_from_a = ops[after + 3];
    const Operation& to_c_from_b = ops[after + 4];
    ASSERT_TRUE(is_line(to_c_from_a));
    ASSERT_TRUE(is_line(to_c_from_b));
    const Point c = line_to(to_c_from_a);
    EXPECT_EQ(c.x, 234.375f);
    // The lesson gives C.y to two decimals.
    EXPECT_NEAR(c.y, -12.73, 0.005);
    EXPECT_NEAR(distance(c, A), Side1, EndTolerance);
    EXPECT_NEAR(distance(c, B), Side2, EndTolerance);
    EXPECT_TRUE(same_line(to_c_from_a, A, c, 14));
    EXPECT_TRUE(same_line(to_c_from_b, B, c, 11));
}

// The readout takes the current colour: black after the first pass's key
// prompt, white in a replay, which does not wait before building.
TEST(ThirdCriterionReadout, PrintsInBlackInTheFirstPassAndInWhiteFromTheSecond) {
    const LessonRun& r = run("enter x x");
    const std::vector<std::size_t> readouts = find_all(
        r.ops, [](const Operation& op) { return op.name == "print_number"; });
    ASSERT_EQ(readouts.size(), 4u);
    EXPECT_EQ(colour_set_before(r.ops, readouts[0]), 0);
    EXPECT_EQ(colour_set_before(r.ops, readouts[1]), 0);
    EXPECT_EQ(colour_set_before(r.ops, readouts[2]), 15);
    EXPECT_EQ(colour_set_before(r.ops, readouts[3]), 15);
}

TEST(ThirdCriterionReadout, RowOneStaysBlackAfterTheFirstPass) {
    const Surface& screen = run("enter x").result.surface;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < Surface::width; ++x) {
            ASSERT_EQ(screen.at(x, y), 0) << "pixel " << x << ", " << y;
        }
    }
}

TEST(ThirdCriterionReadout, RowOneShowsBothAnglesInWhiteFromTheSecondPass) {
    const Surface& screen = run("enter x x").result.surface;
    bool alpha_shown = false;
    bool beta_shown = false;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < Surface::width; ++x) {
            const Colour colour = screen.at(x, y);
            if (colour == 0) continue;
            EXPECT_EQ(colour, 15) << "pixel " << x << ", " << y;
            // " .6741305 " fills columns 1 to 10, " .8466449 " columns 15 to 24.
            const int column = x / 8 + 1;
            EXPECT_TRUE((column >= 1 && column <= 10) || (column >= 15 && column <= 24))
                << "pixel " << x << ", " << y;
            alpha_shown = alpha_shown || column <= 10;
            beta_shown = beta_shown || column >= 15;
        }
    }
    EXPECT_TRUE(alpha_shown);
    EXPECT_TRUE(beta_shown);
}

// The slides never draw within one unit of the data rows' heights, so the
// given segments beside their labels are intact after the whole construction.
TEST(ThirdCriterionSlides, TheGivenSegmentsStayWholeAfterAPass) {
    const Surface& screen = run("enter x").result.surface;
    struct Given {
        float y;
        float length;
        Colour colour;
    };
    for (const Given& given : {Given{270, 300, 14}, Given{230, 250, 11}, Given{190, 400, 15}}) {
        for (float x = -80; x <= -80 + given.length; x += 1) {
            ASSERT_EQ(colour_at(screen, {x, given.y}), given.colour) << x << ", " << given.y;
        }
    }
}

TEST(ThirdCriterionSlides, SideTwoSkipsItsPositionsAtTheDataHeights) {
    const LessonRun& r = run("enter x");
    const std::size_t wait = find_from(r.ops, r.passes.at(0), any_key_read());
    // Copies of side 2: horizontal light cyan lines 250 long.
    std::vector<Point> left_ends;
    for (std::size_t i = wait; i < r.ops.size(); ++i) {
        const Operation& op = r.ops[i];
        if (is_line(op) && colour_of(op) == 11 && op.numbers[1] == op.numbers[3] &&
            op.numbers[2] - op.numbers[0] == 250) {
            left_ends.push_back(line_from(op));
        }
    }
    const auto visited = [&](float x) {
        for (const Point& p : left_ends) {
            if (p.x == x) return true;
        }
        return false;
    };
    // The path from (-80, 230) to (400, -200) starts at the height of row 4
    // and passes x = -35 at about 189.7, within a unit of row 6's 190.
    EXPECT_FALSE(visited(-80));
    EXPECT_FALSE(visited(-35));
    EXPECT_TRUE(visited(-40));
    EXPECT_TRUE(visited(-30));
    ASSERT_FALSE(left_ends.empty());
    EXPECT_EQ(left_ends.back(), (Point{400, -200}));
}

TEST(ThirdCriterionReplay, OnlyTheFirstPassWaitsBeforeBuilding) {
    const LessonRun& r = run("enter x x");
    ASSERT_EQ(r.passes.size(), 2u);
    const auto is_pause = [](const Operation& op) { return op.name == "pause_seconds"; };
    const auto shows_marker = [](const Operation& op) {
        return op.name == "print_text" && op.text == Marker;
    };
    for (std::size_t pass = 0; pass < 2; ++pass) {
        const auto [begin, end] = pass_range(r, pass);
        const std::size_t first_pause = find_from(r.ops, begin, is_pause);
        ASSERT_LT(first_pause, end);
        const bool waited = find_from(r.ops, begin, any_key_read()) < first_pause;
        EXPECT_EQ(waited, pass == 0) << "pass " << pass;
        EXPECT_EQ(find_from(r.ops, begin, shows_marker) < first_pause, pass == 0) << "pass " << pass;
        EXPECT_LT(find_from(r.ops, begin, printed(30, 40, "batti un tasto     (ESC per terminare)")),
                  first_pause);
    }
}

struct EscCase {
    const char* keys;
    int constructions_before_esc;  // triangles joined at C
};

class ThirdCriterionEsc : public ::testing::TestWithParam<EscCase> {};

// Esc at the first wait, at the end of the first pass and at the end of a
// replay: the lesson returns and the menu is drawn again.
TEST_P(ThirdCriterionEsc, ReturnsToTheMenu) {
    const LessonRun& r = run(GetParam().keys);
    const std::size_t esc = find_from(r.ops, 0, key_read("esc"));
    ASSERT_LT(esc, r.ops.size());
    int constructions = 0;
    for (std::size_t i = 0; i < esc; ++i) {
        if (is_line(r.ops[i]) && line_from(r.ops[i]) == A && colour_of(r.ops[i]) == 14 &&
            line_to(r.ops[i]).x == 234.375f) {
            ++constructions;
        }
    }
    EXPECT_EQ(constructions, GetParam().constructions_before_esc);
    EXPECT_TRUE(menu_follows(r.ops, esc));
    // Nothing of the lesson after Esc: the menu waits with item 0 marked.
    EXPECT_EQ(find_from(r.ops, esc, printed(29, 1, Heading)), r.ops.size());
    EXPECT_LT(find_from(r.ops, esc, [](const Operation& op) {
                  return op.name == "fill_box" &&
                         op.numbers == std::vector<float>{-93, 167, 270, 135, 3};
              }),
              r.ops.size());
    EXPECT_FALSE(r.result.program_ended);
}

INSTANTIATE_TEST_SUITE_P(AtEachWait, ThirdCriterionEsc,
                         ::testing::Values(EscCase{"enter esc", 0}, EscCase{"enter x esc", 1},
                                           EscCase{"enter x x esc", 2}),
                         KeysName());

// Its labels, the screen and the absence of pauses are checked with the
// other criterion lessons' (lesson_table_test.cpp); here, that the three
// given sides are all that was drawn.
TEST(ThirdCriterionEsc, AtTheFirstWaitOnlyTheDataScreenWasDrawn) {
    const LessonRun& r = run("enter esc");
    const std::size_t begin = r.passes.at(0);
    const std::size_t esc = find_from(r.ops, begin, key_read("esc"));
    std::vector<std::string> lines;
    for (std::size_t i = begin; i < esc; ++i) {
        if (is_line(r.ops[i])) lines.push_back(r.result.trace[i]);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"draw_line -80 270 220 270 14",
                                               "draw_line -80 230 170 230 11",
                                               "draw_line -80 190 320 190 15"}));
}

}  // namespace
}  // namespace veludra::testing
