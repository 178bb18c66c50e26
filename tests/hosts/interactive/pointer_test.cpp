/*
 * Checks how taps and bar buttons on a 640 by 480 picture become keys or host actions, and which
 * notice lines show at a given time. A PointerRules is first told its place by menu() or lesson(),
 * and tap() and bar() then answer from that place; press() is static and depends on the button
 * alone. Notices reads no clock: each call is given the time in microseconds, so a test picks the
 * exact instants. Where no language is passed, the expected words are the Italian ones.
 */
#include "hosts/interactive/pointer.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "hosts/interactive/notices.h"
#include "screen/keys.h"
#include "screen/text_codec.h"

namespace veludra {
namespace {

// The menu's own layout: seven items two rows apart from row 8.
constexpr std::array<int, 7> menu_rows{8, 10, 12, 14, 16, 18, 20};

// Gives a braced list its type where the compiler could not deduce one. The call's parentheses
// also stop the preprocessor from splitting the list at its commas inside EXPECT_EQ.
std::vector<std::string> keys(std::initializer_list<std::string> list) { return list; }

TEST(PointerRules, ATapOnAMenuItemMovesTheHighlightThereThenStartsIt) {
    struct Case {
        int highlighted;
        int y_px;
        std::vector<std::string> expected;
    };
    // Text rows count from 1 and are 16 pixels high, so item 0 on row 8 covers y 112 to 127. Each
    // item also answers for half a row above and below: item 0 takes 104 to 135, and 136 already
    // belongs to item 1. The arrows are the distance from the highlighted item, so from item 1 to
    // item 6 takes five KeyDown before KeyEnter.
    const Case cases[] = {
        {0, 7 * 16 + 3, keys({KeyEnter})},                          // on the highlighted item's row
        {0, 9 * 16 + 5, keys({KeyDown, KeyEnter})},                 // the second item's row
        {0, 7 * 16 - 8, keys({KeyEnter})},                          // half a row above the first
        {0, 8 * 16 + 7, keys({KeyEnter})},                          // the gap's upper half: item 0
        {0, 8 * 16 + 8, keys({KeyDown, KeyEnter})},                 // its lower half: item 1
        {2, 7 * 16, keys({KeyUp, KeyUp, KeyEnter})},
        {6, 7 * 16, keys({KeyUp, KeyUp, KeyUp, KeyUp, KeyUp, KeyUp, KeyEnter})},
        {1, 19 * 16 + 15, keys({KeyDown, KeyDown, KeyDown, KeyDown, KeyDown, KeyEnter})},  // the last item
    };
    for (const Case& c : cases) {
        PointerRules rules;
        rules.menu(menu_rows, c.highlighted);
        EXPECT_EQ(rules.tap(320, c.y_px, false).keys, c.expected) << "highlighted " << c.highlighted << ", y " << c.y_px;
    }
}

TEST(PointerRules, ATapOffTheMenuItemsOrWithKeysWaitingDoesNothing) {
    PointerRules rules;
    rules.menu(menu_rows, 3);
    // The near misses lie one pixel past the items' reach: 103 is just above item 0, which starts
    // at 104, and 328 just below the last item, whose row ends at 319 and whose reach ends at 327.
    for (const int y_px : {0, 4 * 16, 7 * 16 - 9, 20 * 16 + 8, 29 * 16, 479}) {
        EXPECT_EQ(rules.tap(100, y_px, false), PointerOutcome{}) << "y " << y_px;
    }
    // This height would start item 0 if no keys were waiting. The arrows are counted from the
    // highlighted item, and a waiting key could still move it.
    EXPECT_EQ(rules.tap(100, 8 * 16, true), PointerOutcome{});
    EXPECT_EQ(rules.tap(-1, 8 * 16, false), PointerOutcome{});
    EXPECT_EQ(rules.tap(640, 8 * 16, false), PointerOutcome{});
}

TEST(PointerRules, InALessonATapAnywhereOnThePictureGoesOnWithASpace) {
    for (const LessonKeys lesson : {LessonKeys::go_on, LessonKeys::step_and_turn}) {
        PointerRules rules;
        rules.lesson(lesson);
        for (const auto& [x, y] : {std::pair{0, 0}, {639, 479}, {320, 7 * 16}}) {
            EXPECT_EQ(rules.tap(x, y, false).keys, keys({" "}));
            EXPECT_EQ(rules.tap(x, y, true).keys, keys({" "}));  // queued as typed keys are
        }
        // The picture's last row is 479, so even in a lesson a tap at 480 gives no key.
        EXPECT_EQ(rules.tap(0, 480, false), PointerOutcome{});
    }
}

TEST(PointerRules, TheBarShowsTheKeysOfThePlace) {
    using enum BarButton;
    // One object goes through all the places, so each menu() or lesson() call must fully replace
    // the buttons of the one before. Pausing swaps pause for resume in the same position, and the
    // order of the list is part of what is checked.
    PointerRules rules;
    rules.menu(menu_rows, 0);
    EXPECT_EQ(rules.bar(), (std::vector{up, down, start, quit, palette, fullscreen}));
    rules.lesson(LessonKeys::go_on);
    EXPECT_EQ(rules.place(), Place::construction);
    EXPECT_EQ(rules.bar(), (std::vector{go_on, menu, pause, palette, fullscreen}));
    rules.lesson(LessonKeys::step_and_turn);
    EXPECT_EQ(rules.bar(), (std::vector{step, turn, menu, pause, palette, fullscreen}));
    EXPECT_EQ(rules.bar(true), (std::vector{step, turn, menu, resume, palette, fullscreen}));
    // With the steps through the session (the page's bar), after the place's own.
    EXPECT_EQ(rules.bar(true, true), (std::vector{step, turn, menu, resume, back, forward, palette, fullscreen}));
    rules.lesson(LessonKeys::go_on);
    EXPECT_EQ(rules.bar(false, true), (std::vector{go_on, menu, pause, back, forward, palette, fullscreen}));
    rules.menu(menu_rows, 2);
    EXPECT_EQ(rules.bar(false, true), (std::vector{up, down, start, quit, back, forward, palette, fullscreen}));
    EXPECT_EQ(rules.place(), Place::menu);
}

TEST(PointerRules, EachButtonGivesItsKeyOrTheHostsAction) {
    struct Case {
        BarButton button;
        PointerOutcome expected;
    };
    // Whole outcomes are compared, so a button that gave both a key and an action would fail.
    // Pause and resume share one action because it toggles.
    const Case cases[] = {
        {BarButton::up, {keys({KeyUp})}},
        {BarButton::down, {keys({KeyDown})}},
        {BarButton::start, {keys({KeyEnter})}},
        {BarButton::quit, {keys({KeyEsc})}},
        {BarButton::go_on, {keys({" "})}},
        {BarButton::step, {keys({" "})}},
        {BarButton::turn, {keys({"-"})}},
        {BarButton::menu, {{}, HostAction::back_to_menu}},
        {BarButton::pause, {{}, HostAction::pause}},
        {BarButton::resume, {{}, HostAction::pause}},
        {BarButton::fullscreen, {{}, HostAction::fullscreen}},
        {BarButton::palette, {{}, HostAction::none, HostExtra::next_palette}},
        {BarButton::back, {{}, HostAction::step_back}},
        {BarButton::forward, {{}, HostAction::step_forward}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PointerRules::press(c.button), c.expected) << bar_id(c.button);
        // Every label and name exists, in code page 437, for the window's font.
        const std::string_view label = host_word(bar_label(c.button));
        EXPECT_FALSE(label.empty());
        // A '?' marks a character the code page lacks, so no label may contain a question mark of
        // its own.
        EXPECT_EQ(utf8_to_cp437(label).find('?'), std::string::npos) << label;
        EXPECT_FALSE(host_word(bar_name(c.button)).empty());
    }
    EXPECT_EQ(host_word(bar_name(BarButton::up)), "Su");
}

TEST(Notices, ThePauseStaysWhileTheNoteAndTheHintLastTheirTime) {
    Notices notices;
    EXPECT_TRUE(notices.lines(0).empty());
    EXPECT_EQ(notices.next_change_us(0), std::nullopt);
    notices.show_hint(Place::menu, 1'000);
    EXPECT_EQ(notices.lines(1'000), std::vector<std::string>{std::string(host_word(HostWord::hint_menu))});
    EXPECT_EQ(notices.next_change_us(1'000), 1'000 + Notices::hint_us);
    notices.set_paused(true);
    notices.show_note("schermata salvata in /tmp/a.png", 2'000);
    const std::vector<std::string> all{"In pausa", "schermata salvata in /tmp/a.png",
                                       std::string(host_word(HostWord::hint_menu))};
    EXPECT_EQ(notices.lines(2'000), all);
    EXPECT_EQ(notices.note(2'000 + Notices::note_us - 1), "schermata salvata in /tmp/a.png");
    // An end time is exclusive: the hint is already gone at its start plus hint_us. The note must
    // have ended too, which holds only while hint_us is at least note_us + 1'000. The pause has no
    // end, so no next change is left.
    EXPECT_EQ(notices.lines(1'000 + Notices::hint_us), (std::vector<std::string>{"In pausa"}));
    EXPECT_EQ(notices.next_change_us(1'000 + Notices::hint_us), std::nullopt);
    // This is the first instant without the note. The new hint must replace the menu's, whose time
    // may not have run out yet.
    const std::int64_t later_us = 2'000 + Notices::note_us;
    notices.show_hint(Place::centres, later_us);
    notices.set_paused(false);
    EXPECT_EQ(notices.lines(later_us), std::vector<std::string>{std::string(host_word(HostWord::hint_centres))});
}

// A touch screen has no keys to name: its hints speak of taps and of the
// bar's buttons, in every language, and a Notices made for touch shows them.
TEST(Notices, OnATouchScreenTheHintsSpeakOfTapsNotKeys) {
// The language list applies this macro to each code, so a language added there is tested here too.
#define VELUDRA_LANGUAGE(code) Language::code,
    for (const Language language : {VELUDRA_LANGUAGES(VELUDRA_LANGUAGE)}) {
#undef VELUDRA_LANGUAGE
        for (const Place place : {Place::menu, Place::construction, Place::centres}) {
            const std::string_view touch = host_word(hint_for(place, true), language);
            const std::string_view keys = host_word(hint_for(place, false), language);
            EXPECT_NE(touch, keys) << language_code(language) << ", place " << int(place);
            // The space after Esc lets longer words such as "Esci" pass, and "+" catches key
            // combinations.
            for (const std::string_view key : {"Esc ", "F11", "+"}) {
                EXPECT_EQ(touch.find(key), std::string_view::npos)
                    << language_code(language) << ", place " << int(place) << ": " << touch;
            }
            Notices notices(language, true);
            notices.show_hint(place, 0);
            EXPECT_EQ(notices.lines(0), std::vector<std::string>{std::string(touch)});
        }
    }
}

TEST(Notices, TheHintsNameTheKeysAndHowToLeaveALessonAtOnce) {
    EXPECT_EQ(host_word(HostWord::hint_menu),
              "Frecce e Invio per scegliere · Maiusc+Esc menu · Pausa · F11 schermo intero");
    for (const Place place : {Place::construction, Place::centres}) {
        EXPECT_NE(host_word(hint_for(place)).find("Maiusc+Esc o Menu esce subito"), std::string_view::npos);
        EXPECT_EQ(utf8_to_cp437(host_word(hint_for(place))).find('?'), std::string::npos);
    }
}

}  // namespace
}  // namespace veludra
