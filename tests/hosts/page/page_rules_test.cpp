/*
 * Checks the rules by which the web page turns browser keys, address queries and screen output
 * into what the program, the host and the screen reader get. Most suites are tables: a row holds
 * an input and its wanted result, and one parameterised body runs them all. The link tests work in
 * both directions, writing a query and feeding it to the same readers that the query suites check
 * by themselves. The spoken-text and whereabouts suites test objects that remember earlier calls,
 * so their rows are ordered sequences, and moving a step changes what the later ones must give.
 */
#include "hosts/page/page_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "screen/keys.h"
#include "support/test_names.h"

namespace veludra {
namespace {

// The event is filled by position: the key's name, its modifiers, then two optional flags. The
// rows set the first flag for the meta key and the second for a character typed with AltGr.
struct KeyCase {
    const char* name;
    KeyEvent event;
    KeyOutcome expected;
};

// The three flags are given by position as shift, ctrl and alt, so reordering the members of
// Modifiers would silently change the meaning of every row below.
constexpr Modifiers none{};
constexpr Modifiers shift{true, false, false};
constexpr Modifiers ctrl{false, true, false};
constexpr Modifiers alt{false, false, true};
constexpr Modifiers ctrl_alt{false, true, true};

// A key meant for the program: no host action, exactly one entry in keys, and taken set so that
// the browser does not act on it as well.
KeyOutcome program_key(std::string key) { return {HostAction::none, {std::move(key)}, true}; }
// A key the host acts on itself: keys stays empty, so the program receives nothing, yet the event
// still counts as taken.
KeyOutcome host(HostAction action) { return {action, {}, true}; }
// Built from the defaults of KeyOutcome, so the rows for the browser's keys also pin what an
// untouched outcome holds.
const KeyOutcome browsers{};

class TranslateKey : public ::testing::TestWithParam<KeyCase> {};

// The three parts are compared one by one, so a failure tells whether the action, the keys or the
// taken flag is wrong.
TEST_P(TranslateKey, GivesTheWindowsKeysAndLeavesTheBrowserItsOwn) {
    const KeyCase& c = GetParam();
    const KeyOutcome outcome = translate_key(c.event);
    EXPECT_EQ(outcome.action, c.expected.action);
    EXPECT_EQ(outcome.keys, c.expected.keys);
    EXPECT_EQ(outcome.taken, c.expected.taken);
}

// The same key can land in three places depending on its modifiers: Tab alone goes to the program
// and Ctrl+Tab to the browser, while Enter alone is the program's and Alt+Enter the host's. Meta
// outranks even the host's keys, as meta_f11 shows. Ctrl with Alt does not block a character when
// the AltGr flag is set, or "@" could not be typed on many keyboards. A character becomes one byte
// however long its UTF-8 form: the two bytes C3 A8 give 8A, and the three bytes of the euro sign
// give a single question mark.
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
        KeyCase{"page_up", {"PageUp", none}, host(HostAction::step_back)},
        KeyCase{"ctrl_z", {"z", ctrl}, host(HostAction::step_back)},
        KeyCase{"ctrl_y", {"y", ctrl}, host(HostAction::step_forward)},
        KeyCase{"ctrl_l", {"l", ctrl}, host(HostAction::copy_link)},
        KeyCase{"page_down_is_the_programs", {"PageDown", none}, program_key(extended_key(81))},
        // What the page does not use stays the browser's.
        KeyCase{"ctrl_r", {"r", ctrl}, browsers},
        KeyCase{"ctrl_w", {"w", ctrl}, browsers},
        KeyCase{"alt_left", {"ArrowLeft", alt}, browsers},
        KeyCase{"ctrl_tab", {"Tab", ctrl}, browsers},
        KeyCase{"ctrl_page_down", {"PageDown", ctrl}, browsers},
        KeyCase{"ctrl_page_up", {"PageUp", ctrl}, browsers},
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

// Exact comparison of doubles is sound here because the wanted values, such as 0.25 and 2.5, have
// exact binary forms. The query is added to the message to identify the failing input.
TEST_P(SpeedFromQuery, TakesAPaceFromAQuarterToEightTimes) {
    EXPECT_EQ(speed_from_query(GetParam().query), GetParam().speed) << GetParam().query;
}

// Both limits are themselves accepted, and a value outside them falls back to 1 instead of being
// clamped: 9 gives 1, not 8. The whole value must be a number, so 2x is refused rather than read
// as 2, and the whole name must match, so myspeed does not count. The leading question mark is
// optional, which the links made by moment_query rely on.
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

// The flag problem says only whether a note must be present. The wording of the note is tested
// separately below.
struct QueryKeysCase {
    const char* name;
    const char* query;
    std::vector<std::string> keys;
    bool problem;
};

class KeysFromQuery : public ::testing::TestWithParam<QueryKeysCase> {};

// Keys and note are both checked in every row, so a reader that reported a problem but still
// returned some of the keys would fail.
TEST_P(KeysFromQuery, ReadsTheTokensOfKeysAsAFormEncodesThem) {
    const QueryKeys got = keys_from_query(GetParam().query);
    EXPECT_EQ(got.keys, GetParam().keys);
    EXPECT_EQ(!got.problem.empty(), GetParam().problem) << got.problem;
}

// Names are matched exactly, including case: Projector with a capital gives the standard palette.
// The parameter's own name must match whole too, so xpalette is ignored.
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


// Decoding comes before splitting: a plain + is a blank between tokens, while %2B is the plus key
// itself. In char%3A35 the escape is a colon, and 35 is the decimal code of #. One bad token
// discards the whole list: enter+sideways gives no keys at all, not just Enter, so a link is never
// replayed in part. An absent or empty list is no problem and gives no note.
INSTANTIATE_TEST_SUITE_P(
    Queries, KeysFromQuery,
    ::testing::Values(
        QueryKeysCase{"none", "", {}, false}, QueryKeysCase{"other_names", "?speed=2&mykeys=x", {}, false},
        QueryKeysCase{"plus_blanks", "?keys=down+enter+x", {extended_key(80), "\r", "x"}, false},
        QueryKeysCase{"percent_blanks", "?speed=2&keys=enter%20x&z=1", {"\r", "x"}, false},
        QueryKeysCase{"menu_and_minus", "?keys=enter+x+menu+-", {"\r", "x", back_to_menu_entry, "-"}, false},
        QueryKeysCase{"encoded_plus_is_the_key", "?keys=%2B", {"+"}, false},
        QueryKeysCase{"hash_as_char", "?keys=char%3A35", {"#"}, false},
        QueryKeysCase{"empty", "?keys=", {}, false},
        QueryKeysCase{"unknown_key", "?keys=enter+sideways", {}, true},
        QueryKeysCase{"broken_percent", "?keys=%zz", {}, true}),
    testing::CaseName());

// The note about an unknown key shows it as the command line's messages
// do: an invisible byte spelt out (a NUL no longer ends the note), a long
// token cut at 80 characters.
TEST(KeysFromQuery, TheNoteShowsTheUnknownTokenVisiblyAndCut) {
    // The wanted text holds a real backslash followed by x00, four visible characters in place of
    // the single byte. In the second row only the escape byte is spelt out; the bracket after it
    // is printable and stays as it is.
    const struct {
        const char* query;
        std::string shown;
    } cases[] = {
        {"?keys=a%00b", "\"a\\x00b\""},
        {"?keys=a%1B%5B2Jb", "\"a\\x1b[2Jb\""},
    };
    for (const auto& c : cases) {
        const QueryKeys got = keys_from_query(c.query, Language::en);
        EXPECT_NE(got.problem.find(c.shown), std::string::npos) << c.query << ": " << got.problem;
        // Searching the std::string covers its full length, so a NUL anywhere inside the note is
        // found, which a C string comparison would miss.
        EXPECT_EQ(got.problem.find('\0'), std::string::npos) << c.query;
    }
    // With 300 letters the token is well over the limit. The first check wants exactly 80 of them
    // followed by an ellipsis inside the quotes, and the second makes sure that no run of 81
    // appears elsewhere in the note.
    const QueryKeys long_token = keys_from_query("?keys=" + std::string(300, 'q'), Language::en);
    EXPECT_NE(long_token.problem.find("\"" + std::string(80, 'q') + "…\""), std::string::npos) << long_token.problem;
    EXPECT_EQ(long_token.problem.find(std::string(81, 'q')), std::string::npos) << long_token.problem;
}

TEST(KeysForLink, GiveTheKeysBackThroughTheAddress) {
    // The list mixes named keys with characters that could be lost on the way: a blank separates
    // tokens, + stands for a blank in a form, and # would start the fragment of an address.
    const std::vector<std::string> keys{extended_key(80), "\r", "x", back_to_menu_entry, "#", "+", " ", "-"};
    std::string query = "?keys=";
    for (const char c : keys_for_link(keys)) {
        // As URLSearchParams writes it.
        if (c == ' ') {
            query += '+';
        } else if (c == '+' || c == '#' || c == '%' || c == '&') {
            // Builds the escape from the two halves of the byte: + is 0x2B, so the high half gives
            // 2 and the low half 11, the digit B, written as %2B.
            static constexpr char hex[] = "0123456789ABCDEF";
            query += '%';
            query += hex[(static_cast<unsigned char>(c) >> 4) & 15];
            query += hex[c & 15];
        } else {
            query += c;
        }
    }
    const QueryKeys back = keys_from_query(query);
    // The note is checked first because a refused token also empties the keys; its text then tells
    // why the lists differ.
    EXPECT_EQ(back.problem, "");
    EXPECT_EQ(back.keys, keys) << query;
}

// The moment's link read back by the page's own readers (and its language
// as index.html reads it: the value of lang), with the palette and the pace
// written only where they are not the standard ones.
struct MomentCase {
    const char* name;
    std::vector<std::string> keys;
    Language language;
    RoomPalette palette;
    double speed;
    const char* query;
};

class MomentQuery : public ::testing::TestWithParam<MomentCase> {};

// The text of the query is compared first, then read back. Where palette or pace is left out, the
// readers' own defaults must restore it: lang=it alone has to come back as the standard palette,
// speed 1 and no keys. If a default changed in the readers but not in the writer, old links would
// open differently, and this round trip would fail.
TEST_P(MomentQuery, OpensExactlyWhereTheLinkWasMade) {
    const MomentCase& c = GetParam();
    const std::string query = moment_query(c.keys, c.language, c.palette, c.speed);
    EXPECT_EQ(query, c.query);
    const QueryKeys back = keys_from_query(query);
    EXPECT_EQ(back.problem, "");
    EXPECT_EQ(back.keys, c.keys);
    EXPECT_EQ(palette_from_query(query), c.palette);
    EXPECT_EQ(speed_from_query(query), c.speed);
}

// The order is fixed as keys, lang, palette, speed, and keys is left out when the list is empty.
// Blank and # are written as the tokens space and char:35, while + and & stay themselves and are
// only percent-encoded. The pace 4/3 needs 17 significant digits to come back as the same double;
// with fewer, the exact comparison above would fail.
INSTANTIATE_TEST_SUITE_P(
    Queries, MomentQuery,
    ::testing::Values(
        MomentCase{"menu_in_italian", {}, Language::it, RoomPalette::standard, 1, "lang=it"},
        MomentCase{"lesson_in_german_projected_fast",
                   {extended_key(80), "\r", "x"}, Language::de, RoomPalette::projector, 8,
                   "keys=down+enter+x&lang=de&palette=projector&speed=8"},
        MomentCase{"characters_a_form_encodes", {"+", "#", "&", " ", "-", back_to_menu_entry}, Language::fr,
                   RoomPalette::paper, 0.25, "keys=%2B+char%3A35+%26+space+-+menu&lang=fr&palette=paper&speed=0.25"},
        MomentCase{"a_pace_of_many_digits", {"x"}, Language::es, RoomPalette::standard, 4.0 / 3,
                   "keys=x&lang=es&speed=1.3333333333333333"}),
    testing::CaseName());

// What the screen reader is given. Each case writes texts in batches, as the
// program does between two waits; after each batch, take() gives the words
// said then (nullopt: nothing).
struct Batch {
    // These are written one after another before take() is called, so a later text may overwrite
    // an earlier one that was never said.
    std::vector<PrintedText> printed;
    std::optional<std::string> said;
};

struct SpokenCase {
    const char* name;
    std::vector<Batch> batches;
};

constexpr int black = 0;
constexpr int cyan_dim = 3;
constexpr int grey = 7;
constexpr int yellow = 14;
constexpr int white = 15;

// Rows and columns count from 1. The last argument is a running count of screen clears, not a
// request to clear: two texts that both carry 1 stand on the same cleared screen, and only a
// change in the number drops what was there.
PrintedText text(int row, int column, std::string_view utf8, int colour = white, int clears = 0) {
    return {row, column, utf8, colour, clears};
}

class SpokenTextRules : public ::testing::TestWithParam<SpokenCase> {};

TEST_P(SpokenTextRules, SaysWhatASightedPupilCanRead) {
    // One object serves all the batches of a case, since what is said depends on what was on the
    // screen and on what was said before.
    SpokenText spoken;
    int number = 0;
    for (const Batch& batch : GetParam().batches) {
        for (const PrintedText& printed : batch.printed) spoken.printed(printed);
        // Calling take() also marks the words as said, so it must run exactly once for each batch;
        // an extra call would swallow the changes.
        EXPECT_EQ(spoken.take(), batch.said) << "after batch " << number;
        ++number;
    }
}

// The screen is 80 columns wide: ten letters from column 75 keep six. A chosen item is marked only
// among three or more texts starting in the same column, when one differs in colour from the rest;
// the yellow title at column 22 is therefore not part of the menu at column 15. Two against two
// gives no choice. When the highlight moves, only the newly chosen item is said, and an item that
// merely loses its highlight is silent. Text removed by a clear or blanked in black is said again
// when it returns.
INSTANTIATE_TEST_SUITE_P(
    Texts, SpokenTextRules,
    ::testing::Values(
        SpokenCase{"markers_and_blanks_are_no_words",
                   {{{text(30, 56, "\xE2\x96\xA0"), text(30, 56, " ")}, std::nullopt}}},  // ■
        SpokenCase{"rows_on_lines_texts_of_a_row_on_one",
                   {{{text(1, 1, " 1° lato :"), text(2, 1, "angolo :"), text(2, 10, " .6741305 "),
                      text(29, 1, "batti   un tasto  ")},
                     "1° lato :\nangolo : .6741305\nbatti un tasto"},
                    {{}, std::nullopt}}},
        SpokenCase{"in_reading_order_not_in_writing_order",
                   {{{text(29, 1, "3° CRITERIO"), text(2, 50, "angolo :"), text(2, 1, " 1° lato :"),
                      text(6, 1, " 2° lato :")},
                     "1° lato : angolo :\n2° lato :\n3° CRITERIO"}}},
        // The readout of the three-sides lesson's first pass: black on black.
        SpokenCase{"letters_in_colour_zero_are_not_seen",
                   {{{text(29, 1, "3° CRITERIO"), text(1, 1, " .6741305 ", black),
                      text(1, 15, " .8466449 ", black)},
                     "3° CRITERIO"}}},
        SpokenCase{"letters_in_colour_zero_blank_what_was_there",
                   {{{text(30, 16, "premi un tasto", grey)}, "premi un tasto"},
                    {{text(30, 16, "premi un tasto", black)}, std::nullopt},
                    {{text(30, 16, "premi un tasto", grey)}, "premi un tasto"}}},
        SpokenCase{"a_blank_over_part_of_a_text_leaves_the_rest",
                   {{{text(5, 1, "lato lungo"), text(5, 6, "     ")}, "lato"}}},
        SpokenCase{"a_marker_among_a_texts_blanks_leaves_its_words",
                   {{{text(30, 40, "batti un tasto     (ESC per terminare)"),
                      text(30, 56, "\xE2\x96\xA0")},
                     "batti un tasto (ESC per terminare)"}}},
        SpokenCase{"a_longer_text_over_a_shorter_one",
                   {{{text(5, 1, "ab"), text(5, 1, "abcdef")}, "abcdef"}}},
        SpokenCase{"text_past_the_last_column_is_cut",
                   {{{text(1, 75, "abcdefghij")}, "abcdef"}}},
        SpokenCase{"a_readout_says_its_new_values_only",
                   {{{text(3, 1, " 10 "), text(3, 1, " 11 ")}, "11"},
                    {{text(3, 1, " 12 ")}, "12"},
                    {{text(3, 1, " 12 ")}, std::nullopt}}},
        SpokenCase{"a_clear_leaves_no_text",
                   {{{text(8, 15, "primo"), text(29, 1, "fondo")}, "primo\nfondo"},
                    {{text(5, 22, "Veludra", yellow, 1), text(29, 1, "fondo", white, 1)},
                     "Veludra\nfondo"},
                    {{text(8, 15, "primo", white, 1)}, "primo"}}},
        // The menu: a yellow title, white items, the highlighted item yellow.
        SpokenCase{"the_menu_is_a_list_with_its_chosen_item",
                   {{{text(5, 22, "Veludra", yellow), text(8, 15, " primo "), text(10, 15, " secondo "),
                      text(12, 15, " terzo "), text(8, 15, " primo ", yellow)},
                     "Veludra\nvoce scelta: primo\nsecondo\nterzo"},
                    {{text(8, 15, " primo "), text(10, 15, " secondo ", yellow)},
                     "voce scelta: secondo"},
                    {{text(10, 15, " secondo "), text(8, 15, " primo ", yellow)}, "voce scelta: primo"},
                    {{text(8, 15, " primo ")}, std::nullopt}}},
        SpokenCase{"the_chosen_item_needs_a_list_of_three",
                   {{{text(11, 15, "La somma", grey), text(13, 15, "si può", white)},
                     "La somma\nsi può"}}},
        SpokenCase{"a_list_of_one_colour_has_no_chosen_item",
                   {{{text(2, 1, "primo"), text(6, 1, "secondo"), text(29, 1, "terzo")},
                     "primo\nsecondo\nterzo"}}},
        SpokenCase{"a_list_of_two_colours_half_and_half_has_no_chosen_item",
                   {{{text(2, 1, "a1", cyan_dim), text(4, 1, "b2", cyan_dim), text(6, 1, "c3"),
                      text(8, 1, "d4")},
                     "a1\nb2\nc3\nd4"}}}),
    testing::CaseName());

// The page's own words follow its language; the screen's texts are already
// written in it.
TEST(SpokenTextInAnotherLanguage, MarksTheChosenItemInThatLanguage) {
    // Built without a language, as in the table above, the object says "voce scelta"; here the
    // mark alone must change, and the item texts pass through untouched.
    SpokenText spoken(Language::en);
    // Row 8 is written twice, first plain and then yellow, as when a menu draws its items and then
    // highlights one. The later colour counts, and the word is said once.
    for (const PrintedText& printed : {text(8, 15, " first "), text(10, 15, " second "), text(12, 15, " third "),
                                       text(8, 15, " first ", yellow)}) {
        spoken.printed(printed);
    }
    EXPECT_EQ(spoken.take(), "chosen: first\nsecond\nthird");
}

// Where the program is, told to the page's script: each change of place
// once, and a lesson's end as it is come to. Steps: "title CAPTION
// animating|waiting" or "waits CAPTION KEYS"; what each one tells, "" for
// nothing.
struct WhereaboutsCase {
    std::string name;
    std::vector<std::pair<std::string, std::string>> steps;  // step, what it tells
};

// GoogleTest finds this by argument-dependent lookup. Without it, a case would be printed as the
// raw bytes of its strings and vector, which say nothing to a reader.
void PrintTo(const WhereaboutsCase& c, std::ostream* os) { *os << c.name; }

class Whereabouts : public ::testing::TestWithParam<WhereaboutsCase> {};

TEST_P(Whereabouts, TellsEachPlaceAndEachLessonsEndOnce) {
    // Each pair is a caption and the number of keys at which that lesson has ended. A lesson is
    // reported by its position in this list, so "one" is 0 and "two" is 1.
    PageWhereabouts whereabouts({{"one", 1}, {"two", 2}});
    for (const auto& [step, wanted] : GetParam().steps) {
        std::istringstream words(step);
        std::string kind, caption, rest;
        words >> kind >> caption >> rest;
        // The menu has an empty caption, but reading with >> cannot yield an empty word, so the
        // steps write "menu" in its place.
        if (caption == "menu") caption.clear();
        std::string told;
        if (kind == "title") {
            // No value means that the place is the same as at the last call, which leaves told
            // empty.
            if (const auto place = whereabouts.titled(caption, rest == "animating")) {
                told = "place " + std::to_string(place->lesson) + (place->animating ? " animating" : " waiting");
            }
        } else {
            // The third word must be a number here; std::stoi throws on anything else, and the
            // test would fail on that step.
            if (const auto lesson = whereabouts.lesson_waits(caption, std::stoi(rest))) {
                told = "ended " + std::to_string(*lesson);
            }
        }
        EXPECT_EQ(told, wanted) << step;
    }
}

// The end of "one" is told when its count reaches 1, and stays silent at 2 and back at 1, because
// the count never fell below the end. It is told again after leaving for the menu and returning,
// or, for "two", after dropping from 2 to 1 and reaching 2 once more. The menu and an unknown
// caption both count as place -1, and the menu is told as waiting even when the step says
// animating, so that step gives a place only because a lesson came before it.
INSTANTIATE_TEST_SUITE_P(
    PageWhereabouts, Whereabouts,
    ::testing::Values(
        WhereaboutsCase{"places",
                        {{"title menu waiting", "place -1 waiting"},
                         {"title menu waiting", ""},
                         {"title one waiting", "place 0 waiting"},
                         {"title one animating", "place 0 animating"},
                         {"title two waiting", "place 1 waiting"},
                         {"title menu animating", "place -1 waiting"}}},
        WhereaboutsCase{"an_end_as_it_is_come_to",
                        {{"title one waiting", "place 0 waiting"},
                         {"waits one 0", ""},
                         {"waits one 1", "ended 0"},
                         {"waits one 1", ""},
                         {"waits one 2", ""},
                         {"waits one 1", ""},
                         {"title menu waiting", "place -1 waiting"},
                         {"title one waiting", "place 0 waiting"},
                         {"waits one 1", "ended 0"}}},
        WhereaboutsCase{"again_after_a_step_back_before_it",
                        {{"title two waiting", "place 1 waiting"},
                         {"waits two 2", "ended 1"},
                         {"waits two 1", ""},
                         {"waits two 2", "ended 1"}}},
        WhereaboutsCase{"each_lesson_its_own_keys",
                        {{"title two waiting", "place 1 waiting"},
                         {"waits two 1", ""},
                         {"waits two 2", "ended 1"}}},
        WhereaboutsCase{"an_unknown_caption_is_no_lesson",
                        {{"title other waiting", "place -1 waiting"}, {"waits other 9", ""}}}),
    testing::CaseName{});

}  // namespace
}  // namespace veludra
