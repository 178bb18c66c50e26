// The prompts of the first and second criterion lessons, run through the whole
// program: what follows each key the lesson reads. Every key script ends with
// the program waiting, so the last part of each trace is what the pupil sees.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "lessons/lesson_trace.h"
#include "shell/menu.h"
#include "support/scenario.h"

namespace veludra {
namespace {

using testing::pauses;
using testing::prints_text;
using testing::repeated;
using testing::TraceLines;

struct CriterionLesson {
    const char* name;
    std::string menu_keys;
    int menu_key_count;
    std::string_view menu_item;
    std::string heading;
    int data_lines;  // lines of the given data: sides and two per angle
    std::vector<std::string> construction_pauses;
};

const CriterionLesson first_criterion{
    "first",
    "down enter",
    2,
    menu_items[1],
    "1° CRITERIO DI UGUAGLIANZA dei triangoli",
    2 + 2,
    // The angle travels, the side slides (16 drawn positions), the second
    // side swings, the third side grows in 21 lines.
    repeated({{"0.5", 20}, {"0.05", 16}, {"0.5", 20}, {"0.2", 21}}),
};

const CriterionLesson second_criterion{
    "second",
    "down down enter",
    3,
    menu_items[2],
    "2° CRITERIO DI UGUAGLIANZA dei triangoli",
    1 + 2 + 2,
    // The side slides, the two angles travel, the sides are traced from A
    // (16 pieces) and from B (6 pieces).
    repeated({{"0.05", 16}, {"0.5", 20}, {"0.5", 20}, {"0.2", 16}, {"0.2", 6}}),
};

// What the program does after a key that the lesson (or the menu it returned
// to) has read, up to the next key.
enum class Then {
    builds,             // a whole construction, then the prompt after it
    waits_at_menu,      // the menu, redrawn
    waits_at_first_prompt,  // the lesson again from the menu: data only
};

struct PromptScenario {
    const char* name;
    std::string keys;  // after the menu keys
    std::vector<Then> then;
};

const PromptScenario prompt_scenarios[] = {
    {"esc_at_first_prompt", "esc", {Then::waits_at_menu}},
    {"key_builds", "x", {Then::builds}},
    {"cursor_key_builds", "down", {Then::builds}},
    {"function_key_builds", "f1", {Then::builds}},
    {"esc_after_construction", "x esc", {Then::builds, Then::waits_at_menu}},
    {"another_key_replays", "x y", {Then::builds, Then::builds}},
    {"replays_until_esc", "x space up esc",
     {Then::builds, Then::builds, Then::builds, Then::waits_at_menu}},
    {"menu_again_waits", "x esc enter",
     {Then::builds, Then::waits_at_menu, Then::waits_at_first_prompt}},
    {"menu_again_builds_after_a_key", "x y esc enter z",
     {Then::builds, Then::builds, Then::waits_at_menu, Then::waits_at_first_prompt,
      Then::builds}},
};

void PrintTo(const CriterionLesson& lesson, std::ostream* out) { *out << lesson.name; }
void PrintTo(const PromptScenario& scenario, std::ostream* out) { *out << scenario.keys; }

int count_data_lines_before_base(const TraceLines& part) {
    int lines = 0;
    for (const std::string& line : part) {
        const auto drawn = testing::as_drawn_line(line);
        if (!drawn) continue;
        if (*drawn == testing::DrawnLine{{-200, -200}, {600, -200}, 1}) return lines;
        ++lines;
    }
    return -1;  // no base line
}

bool draws_base_line(const TraceLines& part) {
    return testing::contains_line(part, "draw_line -200 -200 600 -200 1");
}

class CriterionPromptTest
    : public ::testing::TestWithParam<std::tuple<CriterionLesson, PromptScenario>> {};

TEST_P(CriterionPromptTest, EachKeyLeadsOnAsThePromptPromises) {
    const auto& [lesson, scenario] = GetParam();
    const auto run = testing::run_scenario(lesson.menu_keys + " " + scenario.keys);
    EXPECT_FALSE(run.program_ended);

    const auto parts = testing::split_at_keys(run.trace);
    // Every key was read and nothing more: the program waits after the last.
    ASSERT_EQ(parts.size(), std::size_t(lesson.menu_key_count) + scenario.then.size() + 1);

    // The menu's Enter always opens the lesson at its first prompt.
    std::vector<Then> expected{Then::waits_at_first_prompt};
    expected.insert(expected.end(), scenario.then.begin(), scenario.then.end());
    bool replay = false;  // the lesson has built once since it was chosen
    for (std::size_t k = 0; k < expected.size(); ++k) {
        const TraceLines& part = parts[std::size_t(lesson.menu_key_count) + k];
        const std::string after = "after key " + std::to_string(k);
        switch (expected[k]) {
        case Then::builds:
            EXPECT_EQ(pauses(part), lesson.construction_pauses) << after;
            // The first construction follows the first prompt at once; a
            // replay clears the screen and draws the data again first.
            EXPECT_EQ(count_data_lines_before_base(part), replay ? lesson.data_lines : 0)
                << after;
            EXPECT_EQ(prints_text(part, lesson.heading), replay) << after;
            replay = true;
            break;
        case Then::waits_at_menu:
            EXPECT_TRUE(pauses(part).empty()) << after;
            EXPECT_FALSE(draws_base_line(part)) << after;
            EXPECT_TRUE(prints_text(part, lesson.menu_item)) << after;
            EXPECT_FALSE(prints_text(part, lesson.heading)) << after;
            replay = false;
            break;
        case Then::waits_at_first_prompt:
            EXPECT_TRUE(pauses(part).empty()) << after;
            EXPECT_FALSE(draws_base_line(part)) << after;
            EXPECT_TRUE(prints_text(part, lesson.heading)) << after;
            EXPECT_EQ(testing::drawn_lines(part).size(), std::size_t(lesson.data_lines))
                << after;
            break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Prompts, CriterionPromptTest,
    ::testing::Combine(::testing::Values(first_criterion, second_criterion),
                       ::testing::ValuesIn(prompt_scenarios)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

}  // namespace
}  // namespace veludra
