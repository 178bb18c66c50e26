/*
 * Checks the rules by which the web page turns browser input into the program's terms and printed
 * text into speech. Key events go through translate_key, and the outcome's action, keys and taken
 * flag are compared one by one with a table. Query strings are read for a speed and a palette,
 * with a default for values that cannot be used. SpokenText is the one object here that keeps
 * state: printed gathers pieces by row and column, and take hands them over joined and leaves it
 * empty.
 */
#include "hosts/web/page_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/keys.h"
#include "support/test_names.h"

namespace veludra {
namespace {

struct KeyCase {
    const char* name;
    KeyEvent event;
    KeyOutcome expected;
};

// The flags are set by position, here shift, ctrl, alt, so a change in the order of the members of
// Modifiers would silently change what the cases mean.
constexpr Modifiers none{};
constexpr Modifiers shift{true, false, false};
constexpr Modifiers ctrl{false, true, false};
constexpr Modifiers alt{false, false, true};
constexpr Modifiers ctrl_alt{false, true, true};

// A key for the program counts as taken, carries just this string and asks nothing of the host.
KeyOutcome program_key(std::string key) { return {HostAction::none, {std::move(key)}, true}; }
// A host action is taken too but carries no keys, so a case fails if the program would also
// receive the key.
KeyOutcome host(HostAction action) { return {action, {}, true}; }
// The default outcome is what the table expects for keys left to the browser.
const KeyOutcome browsers{};

class TranslateKey : public ::testing::TestWithParam<KeyCase> {};

TEST_P(TranslateKey, GivesTheWindowsKeysAndLeavesTheBrowserItsOwn) {
    const KeyCase& c = GetParam();
    const KeyOutcome outcome = translate_key(c.event);
    EXPECT_EQ(outcome.action, c.expected.action);
    EXPECT_EQ(outcome.keys, c.expected.keys);
    EXPECT_EQ(outcome.taken, c.expected.taken);
}

// Several rows differ only in a modifier and so fix which rule wins: Escape alone goes to the
// program but with shift or ctrl goes back to the menu, and F11 is fullscreen until the third
// member of the event is set. The fourth member lets "@" through as a character although ctrl and
// alt are both down.
INSTANTIATE_TEST_SUITE_P(
    Keys, TranslateKey,
    ::testing::Values(
        // Cursor and editing keys give the PC's scan codes and never scroll.
        KeyCase{"arrow_up", {"ArrowUp", none}, program_key(KeyUp)},
        KeyCase{"arrow_down", {"ArrowDown", none}, program_key(KeyDown)},
        KeyCase{"old_name_left", {"Left", none}, program_key(KeyLeft)},
        KeyCase{"page_down", {"PageDown", none}, program_key(extended_key(81))},
        KeyCase{"delete", {"Delete", none}, program_key(extended_key(83))},
        KeyCase{"shifted_arrow", {"ArrowRight", shift}, program_key(KeyRight)},
        KeyCase{"enter", {"Enter", none}, program_key(KeyEnter)},
        KeyCase{"esc", {"Escape", none}, program_key(KeyEsc)},
        KeyCase{"tab", {"Tab", none}, program_key("\t")},
        KeyCase{"backspace", {"Backspace", none}, program_key("\b")},
        KeyCase{"f1", {"F1", none}, program_key(extended_key(59))},
        KeyCase{"f5_is_the_programs", {"F5", none}, program_key(extended_key(63))},
        // Characters as typed, in code page 437; space and minus are keys too.
        KeyCase{"letter", {"x", none}, program_key("x")},
        KeyCase{"capital", {"X", shift}, program_key("X")},
        KeyCase{"space", {" ", none}, program_key(" ")},
        KeyCase{"minus", {"-", none}, program_key("-")},
        KeyCase{"accented", {"\xC3\xA8", none}, program_key("\x8A")},  // è
        KeyCase{"not_in_cp437", {"\xE2\x82\xAC", none}, program_key("?")},  // €
        KeyCase{"alt_graph_character", {"@", ctrl_alt, false, true}, program_key("@")},
        // The host's own keys, the same as in the window.
        KeyCase{"f11", {"F11", none}, host(HostAction::fullscreen)},
        KeyCase{"alt_enter", {"Enter", alt}, host(HostAction::fullscreen)},
        KeyCase{"f12", {"F12", none}, host(HostAction::save_screen)},
        KeyCase{"pause", {"Pause", none}, host(HostAction::pause)},
        KeyCase{"ctrl_p", {"p", ctrl}, host(HostAction::pause)},
        KeyCase{"shift_esc", {"Escape", shift}, host(HostAction::back_to_menu)},
        KeyCase{"ctrl_esc", {"Escape", ctrl}, host(HostAction::back_to_menu)},
        // What the page does not use stays the browser's.
        KeyCase{"ctrl_r", {"r", ctrl}, browsers},
        KeyCase{"ctrl_w", {"w", ctrl}, browsers},
        KeyCase{"alt_left", {"ArrowLeft", alt}, browsers},
        KeyCase{"ctrl_tab", {"Tab", ctrl}, browsers},
        KeyCase{"ctrl_page_down", {"PageDown", ctrl}, browsers},
        KeyCase{"meta_letter", {"c", none, true}, browsers},
        KeyCase{"meta_f11", {"F11", none, true}, browsers},
        KeyCase{"modifier_alone", {"Shift", shift}, browsers},
        KeyCase{"dead_key", {"Dead", none}, browsers},
        KeyCase{"unidentified", {"Unidentified", none}, browsers},
        KeyCase{"nothing", {"", none}, browsers}),
    testing::CaseName());

struct SpeedCase {
    const char* name;
    const char* query;
    double speed;
};

class SpeedFromQuery : public ::testing::TestWithParam<SpeedCase> {};

// Exact comparison of doubles is sound here because 0.25, 2.5 and the whole numbers have exact
// binary forms.
TEST_P(SpeedFromQuery, TakesAPaceFromAQuarterToEightTimes) {
    EXPECT_EQ(speed_from_query(GetParam().query), GetParam().speed) << GetParam().query;
}

// A pace out of range is not clamped to the nearest limit but gives 1, as 9 and 0.2 show, while
// the limits 8 and 0.25 themselves are accepted. The number must fill the whole value, so "2x"
// gives 1, and the name must match whole, so "myspeed" is not "speed".
INSTANTIATE_TEST_SUITE_P(
    Queries, SpeedFromQuery,
    ::testing::Values(SpeedCase{"none", "", 1}, SpeedCase{"mark_only", "?", 1},
                      SpeedCase{"eight", "?speed=8", 8}, SpeedCase{"quarter", "?speed=0.25", 0.25},
                      SpeedCase{"among_others", "?a=1&speed=2.5&b", 2.5},
                      SpeedCase{"without_mark", "speed=2", 2},
                      SpeedCase{"too_fast", "?speed=9", 1}, SpeedCase{"too_slow", "?speed=0.2", 1},
                      SpeedCase{"zero", "?speed=0", 1}, SpeedCase{"negative", "?speed=-2", 1},
                      SpeedCase{"not_a_number", "?speed=fast", 1},
                      SpeedCase{"trailing_junk", "?speed=2x", 1}, SpeedCase{"empty", "?speed=", 1},
                      SpeedCase{"nan", "?speed=nan", 1}, SpeedCase{"other_name", "?myspeed=4", 1}),
    testing::CaseName());

// Both the parameter's name and its value must match exactly: "Projector" with a capital and
// "xpalette" each give the standard palette.
TEST(PaletteFromQuery, TakesAPaletteByNameAndTheStandardOtherwise) {
    const std::pair<std::string_view, RoomPalette> cases[] = {
        {"", RoomPalette::standard},
        {"?palette=projector", RoomPalette::projector},
        {"?speed=8&palette=paper", RoomPalette::paper},
        {"palette=standard&speed=2", RoomPalette::standard},
        {"?palette=Projector", RoomPalette::standard},
        {"?palette=", RoomPalette::standard},
        {"?xpalette=paper", RoomPalette::standard},
    };
    for (const auto& [query, palette] : cases) EXPECT_EQ(palette_from_query(query), palette) << query;
}

TEST(SpokenText, SaysNothingUntilSomethingIsWritten) {
    SpokenText spoken;
    EXPECT_EQ(spoken.take(), std::nullopt);
    spoken.printed(30, 56, "\xE2\x96\xA0");  // the key prompt's marker: no words
    spoken.printed(30, 56, " ");
    EXPECT_EQ(spoken.take(), std::nullopt);
}

// On row 2 the piece at column 1 fills cells 1 to 8 and the next starts at column 10 with a space
// of its own, yet one space joins them. Runs of spaces inside a piece shrink to one, and those at
// the ends of a row go.
TEST(SpokenText, JoinsPiecesOfARowAndPutsRowsOnLines) {
    SpokenText spoken;
    spoken.printed(1, 1, " 1° lato :");
    spoken.printed(2, 1, "angolo :");
    spoken.printed(2, 10, " .6741305 ");
    spoken.printed(29, 1, "batti   un tasto  ");
    EXPECT_EQ(spoken.take(), "1° lato :\nangolo : .6741305\nbatti un tasto");
    EXPECT_EQ(spoken.take(), std::nullopt) << "what was said is forgotten";
}

// The answer follows the order of last writing, not the rows: row 3 is said after row 5. Writing
// "primo" a second time moves it behind "11", and the blanks over "secondo" remove it without
// leaving an empty line.
TEST(SpokenText, ATextWrittenAgainAtItsCellReplacesTheOneBefore) {
    SpokenText spoken;
    spoken.printed(5, 22, "Veludra");
    spoken.printed(8, 15, "primo");
    spoken.printed(10, 15, "secondo");
    spoken.printed(3, 1, " 10 ");
    spoken.printed(3, 1, " 11 ");          // a readout at every step: only its last value
    spoken.printed(8, 15, "primo");        // redrawn: said where it was written last
    spoken.printed(10, 15, "          ");  // blanked out: not said at all
    EXPECT_EQ(spoken.take(), "Veludra\n11\nprimo");
}

}  // namespace
}  // namespace veludra
