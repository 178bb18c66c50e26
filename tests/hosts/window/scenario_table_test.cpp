// The reader of the interactive scenarios' table and its steps, and the
// table itself: a row the window's test could not run fails here at once,
// without a display.
#include "scenario_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>

#include "session/key_script.h"

namespace veludra::testing {
namespace {

// The rows are a raw literal, so their backslashes reach the reader as escapes. The second row has
// its members in another order and leaves out "paused", which keeps its default, false.
TEST(ScenarioTable, ReadsRowsWithEscapesAndAnOptionalPause) {
    const std::vector<InteractiveScenario> rows = read_scenario_table(R"( [
        { "name": "a", "steps": ["ctrl+p", "tap 1 2"], "keys": "down", "paused": true },
        {"keys":"x \"q\" \\ \u00e9\/","steps":[],"name":"b"} ] )");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "a");
    EXPECT_EQ(rows[0].steps, (std::vector<std::string>{"ctrl+p", "tap 1 2"}));
    EXPECT_EQ(rows[0].keys, "down");
    EXPECT_TRUE(rows[0].paused);
    EXPECT_EQ(rows[1].name, "b");
    EXPECT_TRUE(rows[1].steps.empty());
    EXPECT_EQ(rows[1].keys, "x \"q\" \\ \xC3\xA9/");
    EXPECT_FALSE(rows[1].paused);
    EXPECT_TRUE(read_scenario_table(" [ ] ").empty());
}

TEST(ScenarioTable, RefusesWhatIsNotItsShape) {
    // A comma commits the reader to another string or row, so a trailing one fails at the bracket
    // after it. The name without its closing quote ends at the quote before steps, where neither a
    // comma nor a brace follows. The last text is no raw literal: its \t is a real tab, below
    // 0x20, which a string may not hold.
    const char* const texts[] = {
        "",
        "{}",
        R"([{"name": "a", "steps": []}])",
        R"([{"name": "a", "steps": [], "keys": "", "speed": 8}])",
        R"([{"name": "a", "name": "b", "steps": [], "keys": ""}])",
        R"([{"name": "a", "steps": [], "keys": "", "paused": 1}])",
        R"([{"name": "a", "steps": ["x",], "keys": ""}])",
        R"([{"name": "a", "steps": [], "keys": ""},])",
        R"([{"name": "a", "steps": [], "keys": ""}] x)",
        R"([{"name": "a, "steps": [], "keys": ""}])",
        R"([{"name": "a\q", "steps": [], "keys": ""}])",
        R"([{"name": "\ud83d", "steps": [], "keys": ""}])",
        "[{\"name\": \"a\tb\", \"steps\": [], \"keys\": \"\"}]",
    };
    for (const char* text : texts) {
        EXPECT_THROW(read_scenario_table(text), std::runtime_error) << text;
    }
}

TEST(ScenarioTable, StepsAreKeysTapsBarButtonsAndWaits) {
    using Kind = ScenarioStep::Kind;
    // Takes the X name, not the table's. Fields left alone keep their defaults, which matters
    // because a step's equality compares every member.
    const auto key = [](const char* keysym) {
        ScenarioStep step;
        step.kind = Kind::key;
        step.keysym = keysym;
        return step;
    };
    const auto tap = [](int x_px, int y_px) {
        ScenarioStep step;
        step.kind = Kind::tap;
        step.x_px = x_px;
        step.y_px = y_px;
        return step;
    };
    const auto bar = [](BarButton button) {
        ScenarioStep step;
        step.kind = Kind::bar;
        step.button = button;
        return step;
    };
    const auto wait = [](Kind kind) {
        ScenarioStep step;
        step.kind = kind;
        return step;
    };
    const std::pair<const char*, ScenarioStep> cases[] = {
        {"ctrl+p", key("ctrl+p")},
        {"pause", key("Pause")},
        {"shift+esc", key("shift+Escape")},
        {"ctrl+shift+z", key("ctrl+shift+z")},
        {"pgup", key("Prior")},
        {"f11", key("F11")},
        {"enter", key("Return")},
        {"minus", key("minus")},
        {"x", key("x")},
        {"7", key("7")},
        {"tap 639 479", tap(639, 479)},
        {"tap 0 0", tap(0, 0)},
        {"bar go-on", bar(BarButton::go_on)},
        {"bar forward", bar(BarButton::forward)},
        {"idle", wait(Kind::idle)},
        {"animating", wait(Kind::animating)},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(scenario_step(text), expected) << text;
    }
    // Limits are exclusive, so x stops at 639. "tap 1 2 3" splits at its first gap and leaves "2
    // 3", which is no number. "bar" without a space and "idle " with one match no fixed form and
    // fail as key names; "Down" is X's name, not the table's.
    for (const char* text : {"", "ctrl+", "ctrl+ctrl+p", "super+p", "f13", "f0", "X", "Down", "tap 640 0",
                             "tap 1", "tap -1 2", "tap 1 2 3", "bar", "bar go_on", "wait", "idle "}) {
        EXPECT_THROW(scenario_step(text), std::invalid_argument) << '"' << text << '"';
    }
}

// The shared table: names that make test names and page element names,
// each once; every step one of the forms; keys the headless run takes.
TEST(ScenarioTable, TheSharedTableIsRunnable) {
    std::ifstream file(VELUDRA_SCENARIOS);
    // A file that did not open would read as empty text and fail below with a misleading reason.
    ASSERT_TRUE(file) << VELUDRA_SCENARIOS;
    const std::string text{std::istreambuf_iterator<char>(file), {}};
    std::vector<InteractiveScenario> rows;
    ASSERT_NO_THROW(rows = read_scenario_table(text));
    EXPECT_FALSE(rows.empty());
    std::set<std::string> names;
    for (const InteractiveScenario& row : rows) {
        // An empty name needs its own check, since the search finds nothing wrong in it. With '_'
        // refused, names stay distinct when the window's test turns '-' into '_'.
        EXPECT_TRUE(!row.name.empty() && row.name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-") ==
                                             std::string::npos)
            << '"' << row.name << '"';
        EXPECT_TRUE(names.insert(row.name).second) << row.name << " twice";
        for (const std::string& step : row.steps) EXPECT_NO_THROW(scenario_step(step)) << row.name << ": " << step;
        EXPECT_NO_THROW(parse_key_script(row.keys)) << row.name << ": " << row.keys;
    }
}

}  // namespace
}  // namespace veludra::testing
