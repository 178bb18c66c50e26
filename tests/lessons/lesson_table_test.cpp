// What the construction lessons have in common, one row per lesson: the
// whole lesson against its checked-in trace, the texts of every pass, the
// first prompt that shows the given data alone, and the base line with AB
// left on the screen. Each lesson's own rules are in its own file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lessons/lesson_trace.h"
#include "screen/screen.h"
#include "support/scenario.h"
#include "support/test_host.h"
#include "support/test_names.h"

namespace veludra::testing {
namespace {

constexpr double Degree = 3.14159265358979 / 180;
const std::string Prompt = "batti un tasto     (ESC per terminare)";

void draw_given_angle(Screen& screen, Point vertex, double opening_deg, Colour colour) {
    screen.draw_line({float(vertex.x + 100 * std::cos(opening_deg * Degree)),
                      float(vertex.y + 100 * std::sin(opening_deg * Degree))},
                     vertex, colour);
    screen.draw_line(vertex, {vertex.x + 100, vertex.y}, colour);
}

// The given data as each lesson describes them, drawn on a blank screen with
// the true angles.
void first_criterion_data(Screen& screen) {
    screen.draw_line({-80, 270}, {320, 270}, 14);
    screen.draw_line({-80, 190}, {170, 190}, 11);
    draw_given_angle(screen, {400, 190}, 64, 15);
}

void second_criterion_data(Screen& screen) {
    screen.draw_line({-80, 270}, {320, 270}, 14);
    draw_given_angle(screen, {-50, 190}, 36, 11);
    draw_given_angle(screen, {350, 190}, 64, 15);
}

void third_criterion_data(Screen& screen) {
    screen.draw_line({-80, 270}, {220, 270}, 14);
    screen.draw_line({-80, 230}, {170, 230}, 11);
    screen.draw_line({-80, 190}, {320, 190}, 15);
}

struct CriterionLesson {
    const char* name;
    std::string menu_keys;  // from the menu to the lesson's first prompt
    std::vector<PlacedText> texts;  // of every pass, the heading first
    void (*given_data)(Screen&);
    // The second side of the given data does not stay whole when moving
    // copies cross it (the second criterion's angles): only the first is
    // compared after the construction.
    bool data_stay_whole;
    Colour ab_colour;
    // The base line beyond A and B: blue, or erased where the third
    // criterion's sides were slid along it.
    Colour beyond_ab_colour;
};

const CriterionLesson criterion_lessons[] = {
    {"first_criterion",
     "down enter",
     {{29, 1, "1° CRITERIO DI UGUAGLIANZA dei triangoli"},
      {2, 1, " 1° lato :"},
      {6, 1, " 2° lato :"},
      {6, 50, "angolo :"},
      {30, 40, Prompt}},
     first_criterion_data,
     true,
     14,
     1},
    {"second_criterion",
     "down down enter",
     {{29, 1, "2° CRITERIO DI UGUAGLIANZA dei triangoli"},
      {2, 1, " lato :"},
      {6, 1, " 1° angolo :"},
      {6, 41, " 2° angolo :"},
      {30, 40, Prompt}},
     second_criterion_data,
     false,
     14,
     1},
    {"third_criterion",
     "enter",
     {{29, 1, "3° CRITERIO DI UGUAGLIANZA dei triangoli"},
      {2, 1, " 1° lato :"},
      {4, 1, " 2° lato :"},
      {6, 1, " 3° lato :"},
      {30, 40, Prompt}},
     third_criterion_data,
     true,
     15,
     0},
};

Surface drawn_alone(void (*draw)(Screen&)) {
    TestHost host;
    Screen screen(host);
    draw(screen);
    return screen.surface();
}

class CriterionLessonTest : public ::testing::TestWithParam<CriterionLesson> {};

TEST_P(CriterionLessonTest, EveryTextStandsAtItsRowAndColumnInEveryPass) {
    expect_lesson_texts(GetParam().menu_keys + " x y", GetParam().texts);
}

// The first prompt: the given data, their labels and the prompt, no pause and
// nothing on the base row yet.
TEST_P(CriterionLessonTest, TheFirstPromptShowsOnlyTheGivenData) {
    const CriterionLesson& lesson = GetParam();
    const ScenarioResult run = run_scenario(lesson.menu_keys);
    EXPECT_EQ(compare_lit_pixels(drawn_alone(lesson.given_data), run.surface).changed, 0);
    for (float x = -200; x <= 600; x += 1) {
        ASSERT_EQ(colour_at(run.surface, {x, -200}), 0) << "base row at x " << x;
    }
    for (const PlacedText& text : lesson.texts) {
        EXPECT_TRUE(prints_text(run.trace, text.text)) << text.text;
    }
    EXPECT_TRUE(pauses(run.trace).empty());
}

// After the construction: the base line beyond A and B, AB between them (A
// and B themselves lie under the other sides), and the given data as they
// were.
TEST_P(CriterionLessonTest, TheConstructionLeavesTheBaseLineAbAndTheGivenData) {
    const CriterionLesson& lesson = GetParam();
    const Surface screen = run_scenario(lesson.menu_keys + " x").surface;
    EXPECT_EQ(colour_at(screen, {-150, -200}), lesson.beyond_ab_colour) << "base line, left of A";
    EXPECT_EQ(colour_at(screen, {550, -200}), lesson.beyond_ab_colour) << "base line, right of B";
    for (float x = 3; x <= 396; x += 1) {
        ASSERT_EQ(colour_at(screen, {x, -200}), lesson.ab_colour) << "AB at x " << x;
    }
    if (lesson.data_stay_whole) {
        EXPECT_EQ(compare_lit_pixels(drawn_alone(lesson.given_data), screen).changed, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Lessons, CriterionLessonTest, ::testing::ValuesIn(criterion_lessons),
                         CaseName());

// ---- the whole lesson against its checked-in trace ------------------------

// Every coordinate of the moves, exactly as the program rounds it, is in the
// checked-in trace, the oracle for the rounding: the tests of each lesson
// state its rules and check its figures against the lesson's own decimals.
// A trace holds what follows the menu's Enter from the first clear_screen
// on; after a deliberate change, look over the difference and write it again:
//   build/veludra --headless --keys "KEYS" --trace /dev/stdout |
//     sed '1,/^read_key enter$/d' | sed -n '/^clear_screen$/,$p' > tests/lessons/golden/NAME.trace
struct GoldenCase {
    const char* name;  // of the trace, NAME.trace
    const char* keys;
};

const GoldenCase golden_cases[] = {
    {"first_criterion", "down enter x"},
    {"second_criterion", "down down enter x"},
    {"third_criterion", "enter x"},
    // Entered, angles met, the first triangle, then fifteen more: sizes 200
    // up to 480, down to 200 and up once more to 240.
    {"three_angles", "down down down enter x x x x x x x x x x x x x x x x x"},
};

TraceLines read_lines(const std::filesystem::path& path) {
    std::ifstream file(path);
    TraceLines lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
}

class LessonGoldenTrace : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(LessonGoldenTrace, TheLessonDrawsItsCheckedInTrace) {
    const GoldenCase& golden = GetParam();
    const TraceLines expected =
        read_lines(std::filesystem::path(VELUDRA_GOLDEN_DIR) / (std::string(golden.name) + ".trace"));
    ASSERT_FALSE(expected.empty()) << "no trace " << golden.name << ".trace in " << VELUDRA_GOLDEN_DIR;

    const TraceLines trace = run_scenario(golden.keys).trace;
    auto from = std::find(trace.begin(), trace.end(), "read_key enter");
    ASSERT_NE(from, trace.end());
    from = std::find(from, trace.end(), "clear_screen");
    const TraceLines actual(from, trace.end());
    // The first difference, with its line number, rather than two long lists.
    for (std::size_t i = 0; i < std::min(actual.size(), expected.size()); ++i) {
        ASSERT_EQ(actual[i], expected[i]) << "line " << i + 1 << " of " << golden.name << ".trace";
    }
    EXPECT_EQ(actual.size(), expected.size());
}

INSTANTIATE_TEST_SUITE_P(Lessons, LessonGoldenTrace, ::testing::ValuesIn(golden_cases), CaseName());

}  // namespace
}  // namespace veludra::testing
