// The menu as the pupil meets it, run through the headless host.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "screen/keys.h"
#include "shell/menu.h"
#include "support/scenario.h"
#include "support/test_host.h"
#include "support/test_names.h"

namespace veludra {
namespace {

using testing::run_scenario;
using testing::ScenarioResult;

std::vector<std::string> lines_starting(const ScenarioResult& run, std::string_view prefix) {
    std::vector<std::string> found;
    for (const std::string& line : run.trace) {
        if (line.starts_with(prefix)) found.push_back(line);
    }
    return found;
}

// The fill_box of the highlight most recently drawn (colour 3).
std::string last_highlight(const ScenarioResult& run) {
    std::string last;
    for (const std::string& line : run.trace) {
        if (line.starts_with("fill_box") && line.ends_with(" 3")) last = line;
    }
    return last;
}

TEST(Menu, FirstScreenShowsTheTitleTheItemsAndTheFirstItemHighlighted) {
    const ScenarioResult run = run_scenario("");
    EXPECT_FALSE(run.program_ended);
    const std::vector<std::string> expected_start{
        "set_screen_mode",
        "set_window -200 300 600 -300",
        "clear_screen",
        "set_color 14",
        "locate 5 22",
        "print_text 5 22 \"Veludra\"",
        "set_color 15",
        "locate 8 15",
        "print_text 8 15 \" Costruzione - Dati i 3 lati \"",
    };
    ASSERT_GE(run.trace.size(), expected_start.size());
    EXPECT_TRUE(std::equal(expected_start.begin(), expected_start.end(), run.trace.begin()));
    EXPECT_EQ(lines_starting(run, "print_text 20 15").at(0),
              "print_text 20 15 \" Fine dei giochi con i triangoli \"");
    EXPECT_EQ(last_highlight(run), "fill_box -93 167 270 135 3");

    // The cyan box spans pixels (85, 106) to (375, 132), edges included.
    const Surface& s = run.surface;
    EXPECT_EQ(s.at(85, 106), 3);
    EXPECT_EQ(s.at(375, 132), 3);
    EXPECT_EQ(s.at(84, 106), 0);
    EXPECT_EQ(s.at(85, 105), 0);
    EXPECT_EQ(s.at(376, 132), 0);
    EXPECT_EQ(s.at(375, 133), 0);
    // Inside it, row 8's cells (pixel rows 112 to 127, from column 112 for 29
    // characters) are yellow on black.
    int yellow = 0;
    for (int y = 112; y <= 127; ++y) {
        for (int x = 112; x < 112 + 29 * 8; ++x) {
            const Colour c = s.at(x, y);
            ASSERT_TRUE(c == 0 || c == 14) << x << "," << y;
            yellow += c == 14;
        }
    }
    EXPECT_GT(yellow, 200);
    EXPECT_EQ(s.at(111, 112), 3);
    EXPECT_EQ(s.at(112 + 29 * 8, 112), 3);
    // The title in yellow on row 5 from column 22, the other items in white.
    int title = 0, white_items = 0;
    for (int x = 21 * 8; x < 28 * 8; ++x) {
        for (int y = 64; y < 80; ++y) title += s.at(x, y) == 14;
    }
    for (int y = 144; y < 160; ++y) {
        for (int x = 112; x < 112 + 47 * 8; ++x) white_items += s.at(x, y) == 15;
    }
    EXPECT_GT(title, 50);
    EXPECT_GT(white_items, 300);
}

struct HighlightCase {
    const char* keys;
    const char* highlight;
    int beeps;
};

class MenuHighlight : public ::testing::TestWithParam<HighlightCase> {};

TEST_P(MenuHighlight, FollowsTheCursorKeysWithWrapAround) {
    const ScenarioResult run = run_scenario(GetParam().keys);
    EXPECT_EQ(last_highlight(run), GetParam().highlight);
    EXPECT_EQ(int(lines_starting(run, "beep").size()), GetParam().beeps);
    EXPECT_FALSE(run.program_ended);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, MenuHighlight,
    ::testing::Values(
        HighlightCase{"down", "fill_box -93 127 468 95 3", 0},
        HighlightCase{"up", "fill_box -93 -73 314 -105 3", 0},             // item 0 up to item 6
        HighlightCase{"up down", "fill_box -93 167 270 135 3", 0},         // item 6 down to item 0
        HighlightCase{"down down down down down", "fill_box -93 -33 534 -65 3", 0},  // widest
        HighlightCase{"left x f1 space 7", "fill_box -93 167 270 135 3", 5},
        HighlightCase{"down right", "fill_box -93 127 468 95 3", 1}),
    testing::KeysName());

TEST(Menu, HighlightIsRemovedBeforeItMoves) {
    const ScenarioResult run = run_scenario("down");
    const auto boxes = lines_starting(run, "fill_box");
    const std::vector<std::string> expected{"fill_box -93 167 270 135 3",
                                            "fill_box -93 167 270 135 0",
                                            "fill_box -93 127 468 95 3"};
    EXPECT_EQ(boxes, expected);
    EXPECT_EQ(run.surface.at(85, 106), 0);
}

TEST(Menu, EnterStartsTheLessonOnAScreenWithOnlyThePromptLine) {
    const ScenarioResult run = run_scenario("down down down down enter");
    const auto prompt = std::find(
        run.trace.begin(), run.trace.end(),
        "print_text 29 1 \"Esc => termina     - => carbia direz.     altro >= continua      "
        "che  fare ?\"");
    ASSERT_NE(prompt, run.trace.end());
    EXPECT_EQ(*(prompt - 1), "locate 29 1");
    EXPECT_EQ(*(prompt - 2), "clear_screen");
}

TEST(Menu, ComesBackFromALessonWithTheChosenItemHighlighted) {
    const ScenarioResult run = run_scenario("down enter esc");  // leave at the first prompt
    EXPECT_EQ(last_highlight(run), "fill_box -93 127 468 95 3");
    EXPECT_EQ(lines_starting(run, "print_text 5 22").size(), 2u);  // the menu drawn twice
}

// A lesson that paces itself for ever, until the host takes the program back.
void endless_lesson(Screen& screen) {
    for (;;) screen.pause_seconds(0.05f);
}

TEST(Menu, LeftAtOnceFromTheMiddleOfALessonShowsItsItemHighlighted) {
    testing::TestHost host({KeyDown, KeyEnter, "x", "x"});
    host.end_when_out_of_keys = true;
    host.back_to_menu_at_reading = 40;
    testing::TraceLog trace;
    Screen screen(host, &trace);
    const LessonTable lessons{endless_lesson, endless_lesson, endless_lesson,
                              endless_lesson, endless_lesson, endless_lesson};
    EXPECT_THROW(main_menu(screen, lessons), ProgramExit);

    EXPECT_EQ(host.clock_readings, 40);
    // The menu drawn again, item 1 highlighted, and the keys that waited gone:
    // the run ended at the menu's first poll.
    EXPECT_EQ(trace.of("print_text 5 22").size(), 2u);
    const auto highlights = trace.of("fill_box");
    ASSERT_FALSE(highlights.empty());
    EXPECT_EQ(highlights.back(), "fill_box -93 127 468 95 3");
    EXPECT_EQ(trace.of("read_key").size(), 2u);
    const std::vector<std::string> captions{"", "1° criterio", ""};
    EXPECT_EQ(host.captions, captions);
}

// A recorded session's "menu" (Shift+Esc in the window) leaves the lesson
// where the replay comes to it: mid-construction here, after the key that
// started it, and the menu then goes on with the keys after it.
TEST(Menu, AReplayedLeaveShowsTheMenuAsTheWindowDid) {
    const ScenarioResult left = run_scenario("down enter x menu");
    EXPECT_FALSE(left.program_ended);
    EXPECT_EQ(left.surface, run_scenario("down").surface);
    EXPECT_EQ(last_highlight(left), "fill_box -93 127 468 95 3");
    // The construction had begun: its pauses ran before the leave.
    EXPECT_FALSE(lines_starting(left, "pause_seconds").empty());
    EXPECT_EQ(run_scenario("down enter x menu down").surface, run_scenario("down down").surface);
    // At the menu there is no lesson to leave: it is drawn again as it was.
    EXPECT_EQ(run_scenario("menu down").surface, run_scenario("down").surface);
}

struct EndCase {
    const char* keys;
};

class MenuEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(MenuEnd, ClearsTheScreenAndEndsTheProgram) {
    const ScenarioResult run = run_scenario(GetParam().keys);
    EXPECT_TRUE(run.program_ended);
    ASSERT_GE(run.trace.size(), 2u);
    EXPECT_EQ(run.trace[run.trace.size() - 2], "clear_screen");
    EXPECT_EQ(run.trace.back(), "end_program");
    EXPECT_EQ(run.surface, Surface{});
}

INSTANTIATE_TEST_SUITE_P(Keys, MenuEnd,
                         ::testing::Values(EndCase{"esc"}, EndCase{"up enter"},
                                           EndCase{"down down esc"}),
                         testing::KeysName());

}  // namespace
}  // namespace veludra
