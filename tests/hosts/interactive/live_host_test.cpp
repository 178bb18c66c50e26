#include "hosts/interactive/live_host.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "hosts/interactive/pointer.h"
#include "screen/host.h"
#include "session/keyboard.h"
#include "session/steering.h"
#include "support/test_names.h"

namespace veludra {
namespace {

// A platform on a virtual clock: each wait runs the next scripted event,
// which calls the live host's inputs as a platform's queued event would;
// with none left the time runs out, and a wait with no limit fails the test.
class FakePlatform : public Platform {
public:
    std::int64_t real_now_us() override { return now_us; }
    void take_waiting_events() override {}
    void wait(std::optional<std::int64_t> until_us) override {
        if (!events.empty()) {
            const std::function<void()> event = std::move(events.front());
            events.pop_front();
            event();
            return;
        }
        if (!until_us) throw std::logic_error("a wait with no limit and no event to end it");
        now_us = std::max(now_us, *until_us);
    }
    void show(const Surface&) override {}
    void present(const Overlays& shown) override { overlays = shown; }
    void set_palette(RoomPalette palette) override { palettes.push_back(palette); }
    void toggle_fullscreen() override { ++fullscreen_toggles; }
    std::string save_picture() override {
        ++pictures;
        return "saved";
    }
    void copy_link(const KeyList& keys) override { link = keys.strings(); }
    void beep() override { ++beeps; }
    void set_title(std::string_view caption, const TitleState& state) override {
        title = std::string(caption) + (state.paused ? " paused" : "") + (state.note.empty() ? "" : " ") +
                std::string(state.note);
    }
    void state_changed(ProgramState now) override { state = now; }

    std::int64_t now_us = 1'000'000;
    std::deque<std::function<void()>> events;
    Overlays overlays;
    std::vector<RoomPalette> palettes;
    int fullscreen_toggles = 0;
    int pictures = 0;
    int beeps = 0;
    std::vector<std::string> link;
    std::string title;
    ProgramState state = ProgramState::ended;
};

class Journal : public SessionJournal {
public:
    void key_read(const std::string&, double) override {}
    void stepped_back() override {}
    void marked() override { ++marks; }
    int marks = 0;
};

class LiveHostTest : public ::testing::Test {
protected:
    LiveHostTest() { session.set_journal(&journal); }

    // The program at the menu, or in a construction, waiting for a key.
    void at_menu() {
        const int rows[] = {10, 12, 14};
        live.set_menu(rows, 0);
    }
    void in_lesson() {
        live.set_caption("1° criterio");
        live.set_lesson_keys(LessonKeys::go_on);
    }
    // What one key poll does: the key it takes, or what it throws.
    std::string poll() {
        try {
            const std::string key = live.take_key();
            return key.empty() ? "(none)" : key;
        } catch (const BackToMenu&) {
            return "(left)";
        } catch (const StepBack& back) {
            return "(back " + std::to_string(back.keys) + ")";
        }
    }

    FakePlatform platform;
    Journal journal;
    SessionKeys session{{"down", "enter"}};
    LiveHost live{platform, {1, Language::it, RoomPalette::standard, &session, 0}};
};

// Each reserved action, at the menu and in a lesson: what the next key
// poll then gives. At the menu there is no lesson to pause or leave, so
// both do nothing and record nothing.
struct ReservedCase {
    const char* name;
    HostAction action;
    bool in_lesson;
    const char* poll;
    bool paused;
};

class Reserved : public LiveHostTest, public ::testing::WithParamInterface<ReservedCase> {};

TEST_P(Reserved, ActsOnlyWhereThereIsSomethingToActOn) {
    const ReservedCase& c = GetParam();
    if (c.in_lesson) {
        in_lesson();
    } else {
        at_menu();
    }
    live.reserved(c.action);
    if (c.paused) {
        // A paused poll waits for the next event: this one resumes.
        platform.events.push_back([&] { live.reserved(HostAction::pause); });
    }
    live.typed("x");
    EXPECT_EQ(poll(), c.poll);
    EXPECT_EQ(session.keys(), (std::vector<std::string>{"down", "enter"}));
    EXPECT_EQ(platform.state, ProgramState::running);
}

INSTANTIATE_TEST_SUITE_P(
    LiveHost, Reserved,
    ::testing::Values(ReservedCase{"PauseAtTheMenu", HostAction::pause, false, "x", false},
                    ReservedCase{"LeaveAtTheMenu", HostAction::back_to_menu, false, "x", false},
                    ReservedCase{"PauseInALesson", HostAction::pause, true, "x", true},
                    ReservedCase{"LeaveInALesson", HostAction::back_to_menu, true, "(left)", false},
                    ReservedCase{"StepBackAtTheMenu", HostAction::step_back, false, "(back 1)", false},
                    ReservedCase{"StepForwardWithNothingTakenBack", HostAction::step_forward, false, "x", false}),
    testing::CaseName());

TEST_F(LiveHostTest, ThePauseIsSaidInTheNoticesAndTheTitle) {
    in_lesson();
    live.reserved(HostAction::pause);
    EXPECT_TRUE(live.paused());
    EXPECT_EQ(platform.state, ProgramState::paused);
    EXPECT_EQ(platform.title, "1° criterio paused");
    ASSERT_FALSE(platform.overlays.notices.empty());
    EXPECT_EQ(platform.overlays.bar[2].button, BarButton::resume);
}

// A window on a touch monitor: the hints follow what the latest input came
// by, taps after a touch and keys after a key.
TEST_F(LiveHostTest, TheHintsSpeakOfTapsAfterATouchAndOfKeysAfterAKey) {
    const auto hint = [&] {
        const std::vector<std::string> lines = live.overlays().notices;
        EXPECT_FALSE(lines.empty());
        return lines.empty() ? std::string() : lines.back();
    };
    at_menu();
    const std::string keys_hint = hint();
    EXPECT_EQ(keys_hint, host_word(HostWord::hint_menu, Language::it));
    live.input_by_touch(true);
    in_lesson();
    EXPECT_EQ(hint(), host_word(HostWord::hint_lesson_touch, Language::it));
    live.input_by_touch(false);
    at_menu();
    EXPECT_EQ(hint(), keys_hint);
}

TEST_F(LiveHostTest, AHeldToggleActsOncePressAndAHeldStepGoesOn) {
    in_lesson();
    live.reserved(HostAction::fullscreen);
    live.reserved(HostAction::fullscreen, true);
    EXPECT_EQ(platform.fullscreen_toggles, 1);
    live.reserved(HostAction::step_back);
    live.reserved(HostAction::step_back, true);
    EXPECT_EQ(poll(), "(back 2)");
}

TEST_F(LiveHostTest, TheStepButtonsAreGreyedWithNothingToDoAndThenDoNothing) {
    SessionKeys empty;
    LiveHost fresh{platform, {1, Language::it, RoomPalette::standard, &empty, 0}};
    const int rows[] = {10, 12};
    fresh.set_menu(rows, 0);
    const Overlays overlays = fresh.overlays();
    const std::vector<BarEntry> expected = {
        {BarButton::up, true},       {BarButton::down, true},     {BarButton::start, true},
        {BarButton::quit, true},     {BarButton::back, false},    {BarButton::forward, false},
        {BarButton::palette, true},  {BarButton::fullscreen, true}};
    EXPECT_EQ(overlays.bar, expected);
    fresh.press(BarButton::back);
    fresh.press(BarButton::go_on);  // not on the menu's bar
    fresh.typed("x");
    EXPECT_EQ(fresh.take_key(), "x");
}

TEST_F(LiveHostTest, BarButtonsGiveTheirKeysAndActions) {
    in_lesson();
    live.press(BarButton::go_on);
    EXPECT_EQ(poll(), " ");
    live.press(BarButton::palette);
    live.press(BarButton::palette);
    EXPECT_EQ(platform.palettes, (std::vector<RoomPalette>{RoomPalette::standard, next_room_palette(RoomPalette::standard),
                                                           next_room_palette(next_room_palette(RoomPalette::standard))}));
    live.press(BarButton::back);
    EXPECT_EQ(poll(), "(back 1)");
}

TEST_F(LiveHostTest, APictureIsSavedMarkedAndItsPlaceShown) {
    in_lesson();
    live.reserved(HostAction::save_screen);
    EXPECT_EQ(platform.pictures, 1);
    EXPECT_EQ(journal.marks, 1);
    EXPECT_EQ(platform.title, "1° criterio saved");
    live.reserved(HostAction::copy_link);
    EXPECT_EQ(platform.link, session.keys());
}

TEST_F(LiveHostTest, OnceEndedOnlyAKeyOrTheButtonStartsAgain) {
    in_lesson();
    platform.events.push_back([&] {
        live.reserved(HostAction::pause);
        live.reserved(HostAction::back_to_menu);
        live.tap(320, 200);
        live.press(BarButton::go_on);
        EXPECT_TRUE(live.overlays().bar.empty());
    });
    platform.events.push_back([&] { live.typed("q"); });
    live.wait_for_restart();
    EXPECT_TRUE(platform.events.empty());
    EXPECT_FALSE(live.paused());
    EXPECT_EQ(platform.state, ProgramState::running);
    EXPECT_EQ(platform.title, "");
    // Nothing that came while it had ended waits for the program.
    EXPECT_EQ(poll(), "(none)");

    platform.events.push_back([&] { live.restart(); });
    live.wait_for_restart();
    EXPECT_TRUE(platform.events.empty());
}

// Taps and the bar's keys share one place in the queue, typed keys keep
// theirs: only the first of the presses made before the program reads one
// is kept, and the rest are dropped without a beep.
TEST_F(LiveHostTest, TapsAndBarKeysMadeWhileOneWaitsAreDroppedSilently) {
    in_lesson();
    live.tap(320, 200);
    live.typed("x");
    live.tap(100, 100);
    live.press(BarButton::go_on);
    live.typed("y");
    EXPECT_EQ(poll(), " ");
    EXPECT_EQ(poll(), "x");
    live.press(BarButton::go_on);  // the tap's key was read: this one is kept
    EXPECT_EQ(poll(), "y");
    EXPECT_EQ(poll(), " ");
    EXPECT_EQ(poll(), "(none)");
    EXPECT_EQ(platform.beeps, 0);
}

TEST_F(LiveHostTest, AKeyTypedIntoAFullQueueIsDroppedWithABeep) {
    in_lesson();
    for (int i = 0; i < int(key_queue_size) + 1; ++i) live.typed("k");
    EXPECT_EQ(platform.beeps, 1);
}

}  // namespace
}  // namespace veludra
