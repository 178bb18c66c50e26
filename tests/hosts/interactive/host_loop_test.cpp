#include "hosts/interactive/host_loop.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "session/keyboard.h"
#include "session/steering.h"
#include "screen/host.h"
#include "support/test_names.h"

namespace veludra {
namespace {

// Waits on a virtual clock: each wait runs the next scripted event (which
// may push a key, move the time, pause), or, with none left, lets the time
// run out. A wait with no limit and nothing scripted would last for ever: it
// fails the test instead.
class FakeWaits : public HostWaits {
public:
    std::int64_t real_now_us() override { return now_us; }
    void take_waiting_events() override { ++events_taken; }
    void present() override { ++presents; }
    void wait(std::optional<std::int64_t> until_us) override {
        waits.push_back(until_us ? std::optional<std::int64_t>(*until_us - now_us) : std::nullopt);
        if (!events.empty()) {
            const std::function<void()> event = std::move(events.front());
            events.pop_front();
            event();
            return;
        }
        if (!until_us) throw std::logic_error("a wait with no limit and no event to end it");
        now_us = *until_us;
    }
    void act_on_requests() override {
        if (display_lost) throw HostError("the display was lost");
    }
    void paused_changed() override { ++pause_changes; }
    void leaving_lesson() override { ++lessons_left; }
    void queue_full() override { ++queue_full_beeps; }

    std::int64_t now_us = 5'000'000;
    std::deque<std::function<void()>> events;
    // How long each wait was allowed to last (none: no limit).
    std::vector<std::optional<std::int64_t>> waits;
    int presents = 0;
    int events_taken = 0;
    int pause_changes = 0;
    int lessons_left = 0;
    int queue_full_beeps = 0;
    bool display_lost = false;
};

// The clock starts 10 us into tick 1000, at the speed of real time.
constexpr std::int64_t first_tick = 1000;
constexpr std::int64_t start_us = 10;

class HostLoopTest : public ::testing::Test {
protected:
    FakeWaits waits;
    HostLoop loop{waits, tick_start(first_tick) + start_us, 1};
};

TEST_F(HostLoopTest, TheThirdReadingInATickWaitsUntilTheNextTick) {
    EXPECT_EQ(loop.clock_hundredths(), hundredths_of_tick(first_tick));
    EXPECT_EQ(loop.clock_hundredths(), hundredths_of_tick(first_tick));
    EXPECT_TRUE(waits.waits.empty());

    EXPECT_EQ(loop.clock_hundredths(), hundredths_of_tick(first_tick + 1));
    const std::int64_t to_next_tick = tick_start(first_tick + 1) - tick_start(first_tick) - start_us;
    EXPECT_EQ(waits.waits, (std::vector<std::optional<std::int64_t>>{to_next_tick}));
    EXPECT_EQ(waits.presents, 1);
    // The reading taken after the wait is that tick's first.
    EXPECT_EQ(loop.clock_hundredths(), hundredths_of_tick(first_tick + 1));
    EXPECT_EQ(waits.waits.size(), 1u);
    // Clock readings take no events unless they wait.
    EXPECT_EQ(waits.events_taken, 0);
}

TEST_F(HostLoopTest, AWaitThatEndsEarlyInTheSameTickWaitsAgainForTheRest) {
    loop.clock_hundredths();
    loop.clock_hundredths();
    const std::int64_t to_next_tick = tick_start(first_tick + 1) - tick_start(first_tick) - start_us;
    waits.events.push_back([&] { waits.now_us += 1000; });  // an event that is no key
    EXPECT_EQ(loop.clock_hundredths(), hundredths_of_tick(first_tick + 1));
    EXPECT_EQ(waits.waits, (std::vector<std::optional<std::int64_t>>{to_next_tick, to_next_tick - 1000}));
}

TEST_F(HostLoopTest, AKeyThatWaitsIsTakenAtOnceInOrder) {
    loop.push_key("a");
    loop.push_key("b");
    EXPECT_EQ(loop.take_key(), "a");
    EXPECT_EQ(loop.take_key(), "b");
    EXPECT_TRUE(waits.waits.empty());
    EXPECT_EQ(waits.events_taken, 2);  // each poll first takes the events that wait
}

TEST_F(HostLoopTest, TheQueueHoldsFifteenKeysAndTheSixteenthBeepsAndIsLost) {
    for (int i = 0; i < 16; ++i) loop.push_key(std::string(1, char('a' + i)));
    EXPECT_EQ(waits.queue_full_beeps, 1);
    std::string taken;
    for (int i = 0; i < 15; ++i) taken += loop.take_key();
    EXPECT_EQ(taken, "abcdefghijklmno");
    // Room again once a key is taken.
    loop.push_key("z");
    EXPECT_EQ(loop.take_key(), "z");
    EXPECT_EQ(waits.queue_full_beeps, 1);
}

// Taps and bar presses beside typed keys. Each step: "type K" and "press
// K1 K2..." as the host's events give them, "read" one key poll, "forward"
// a step forward over the session's next key ("f"), "forget" the requests.
// Then the keys that still wait are read; a press dropped makes no sound.
struct PressCase {
    const char* name;
    std::vector<std::string> steps;
    std::vector<std::string> read;  // every key taken, in order
};

class Presses : public HostLoopTest, public ::testing::WithParamInterface<PressCase> {};

TEST_P(Presses, APressIsKeptOnlyWhileNoOtherWaits) {
    SessionKeys session({"f"});
    session.step_back();
    loop.set_session(&session);
    std::vector<std::string> read;
    for (const std::string& step : GetParam().steps) {
        std::istringstream words(step);
        std::string verb;
        words >> verb;
        std::vector<std::string> keys;
        for (std::string key; words >> key;) keys.push_back(key == "_" ? " " : key);
        if (verb == "type") {
            loop.push_key(keys.at(0));
        } else if (verb == "press") {
            loop.push_press(keys);
        } else if (verb == "read") {
            read.push_back(loop.take_key());
        } else if (verb == "forward") {
            loop.step_forward();
        } else if (verb == "forget") {
            loop.forget_requests();
        } else {
            FAIL() << "unknown step " << step;
        }
    }
    for (std::string key = loop.take_key(); !key.empty(); key = loop.take_key()) read.push_back(key);
    EXPECT_EQ(read, GetParam().read);
    EXPECT_EQ(waits.queue_full_beeps, 0);
}

INSTANTIATE_TEST_SUITE_P(
    HostLoop, Presses,
    ::testing::Values(
        PressCase{"FiveTapsDuringAnAnimationGiveOneKey",
                  {"press _", "press _", "press _", "press _", "press _"}, {" "}},
        PressCase{"APressAfterTheLastWasReadIsKept", {"press a", "read", "press b", "press c"}, {"a", "b"}},
        PressCase{"TypedKeysQueueBesideAWaitingPress",
                  {"type a", "press b", "type c", "press d", "type e"}, {"a", "b", "c", "e"}},
        PressCase{"APressWaitsUntilItsLastKeyIsRead",
                  {"press down down enter", "read", "read", "press x", "read", "press y"},
                  {"down", "down", "enter", "y"}},
        PressCase{"AStepForwardAheadOfAWaitingPressKeepsItWaiting",
                  {"press a", "forward", "read", "press b"}, {"f", "a"}},
        PressCase{"ForgottenRequestsTakeThePressWithThem", {"press a", "forget", "press b"}, {"b"}},
        PressCase{"APressWithoutRoomForAllItsKeysGivesNone",
                  {"type 1", "type 2", "type 3", "type 4", "type 5", "type 6", "type 7", "type 8", "type 9",
                   "type a", "type b", "type c", "type d", "press down down enter", "press x"},
                  {"1", "2", "3", "4", "5", "6", "7", "8", "9", "a", "b", "c", "d", "x"}}),
    testing::CaseName());

TEST_F(HostLoopTest, AStepBackThrowsAtTheNextPollWithTheWaitingKeysDroppedAndAForwardKeyGoesFirst) {
    SessionKeys session({"a", "b"});
    loop.set_session(&session);
    loop.set_paused(true);
    loop.push_key("q");
    loop.step_back();
    EXPECT_THROW(loop.take_key(), StepBack);
    EXPECT_FALSE(loop.paused());
    // run_steered takes the key away; the loop only asked.
    EXPECT_EQ(session.keys(), (std::vector<std::string>{"a", "b"}));
    session.step_back();
    for (int i = 0; i < 15; ++i) loop.push_key("k");
    loop.step_forward();
    EXPECT_EQ(waits.queue_full_beeps, 0) << "a step forward's key is never dropped";
    EXPECT_EQ(loop.take_key(), "b");
    EXPECT_EQ(loop.take_key(), "k");
}

// Steps forward pressed before the program reads any of them give the keys
// back in the order they were first read, ahead of a key typed meanwhile,
// and the session keeps the rest for the next step forward.
TEST_F(HostLoopTest, StepsForwardTogetherGiveTheKeysInTheirOrder) {
    SessionKeys session({"esc", "down", "enter"});
    loop.set_session(&session);
    for (int i = 0; i < 3; ++i) session.step_back();
    loop.step_forward();
    loop.push_key("x");
    loop.step_forward();
    loop.step_forward();
    std::vector<std::string> taken;
    for (int i = 0; i < 4; ++i) {
        taken.push_back(loop.take_key());
        if (taken.back() != "x") session.read(taken.back(), 0);
    }
    EXPECT_EQ(taken, (std::vector<std::string>{"esc", "down", "enter", "x"}));
    EXPECT_EQ(session.keys(), (std::vector<std::string>{"esc", "down", "enter"}));
}

TEST_F(HostLoopTest, StepsBackThatComeTogetherAreTakenTogetherAsFarAsTheKeysGo) {
    SessionKeys session({"a", "b"});
    loop.set_session(&session);
    loop.step_back();
    loop.step_back();
    loop.step_back();
    try {
        loop.take_key();
        FAIL() << "no step back";
    } catch (const StepBack& back) {
        EXPECT_EQ(back.keys, 2u);
    }
    loop.step_back();
    loop.step_back();
    loop.step_forward();  // undoes one that was not taken yet
    try {
        loop.clock_hundredths();
        FAIL() << "no step back";
    } catch (const StepBack& back) {
        EXPECT_EQ(back.keys, 1u);
    }
}

TEST_F(HostLoopTest, NothingToStepBackFromOrForwardToDoesNothing) {
    SessionKeys session;
    loop.set_session(&session);
    loop.step_back();
    loop.step_forward();
    loop.push_key("a");
    EXPECT_EQ(loop.take_key(), "a");
    HostLoop without_session{waits, tick_start(first_tick), 1};
    without_session.step_back();
    without_session.push_key("b");
    EXPECT_EQ(without_session.take_key(), "b");
}

TEST_F(HostLoopTest, AStepForwardOverALessonLeftAtOnceLeavesIt) {
    SessionKeys session({"a", back_to_menu_entry});
    loop.set_session(&session);
    session.step_back();
    loop.step_forward();
    EXPECT_THROW(loop.clock_hundredths(), BackToMenu);
}

// A leave among steps forward pressed together comes in its turn: after the
// keys pressed before it, and before those pressed after it, which the menu
// reads; a key typed meanwhile goes with the leave, as with any leave.
TEST_F(HostLoopTest, StepsForwardOverALeaveGiveTheKeysAroundItInTheirOrder) {
    SessionKeys session({"enter", "x", back_to_menu_entry, "down"});
    loop.set_session(&session);
    for (int i = 0; i < 3; ++i) session.step_back();
    for (int i = 0; i < 3; ++i) loop.step_forward();
    loop.push_key("q");
    const auto take = [&] {
        const std::string key = loop.take_key();
        session.read(key, 0);
        return key;
    };
    EXPECT_EQ(take(), "x");
    EXPECT_THROW(loop.clock_hundredths(), BackToMenu);
    session.read(back_to_menu_entry, 0);  // as run_steered's live keys do
    EXPECT_EQ(take(), "down");
    EXPECT_EQ(loop.take_key(), "") << "the key typed before the leave";
    EXPECT_EQ(session.keys(), (std::vector<std::string>{"enter", "x", back_to_menu_entry, "down"}));
    EXPECT_EQ(session.forward_keys(), 0u);
}

TEST_F(HostLoopTest, AnEmptyPollWaitsABlinkEvenWhenAnEventEndsTheWaitSooner) {
    waits.events.push_back([&] { waits.now_us += 100'000; });
    EXPECT_EQ(loop.take_key(), "");
    EXPECT_EQ(waits.waits,
              (std::vector<std::optional<std::int64_t>>{key_wait_us, key_wait_us - 100'000}));
    EXPECT_EQ(waits.presents, 2);  // before each wait
}

TEST_F(HostLoopTest, AKeyThatComesDuringTheWaitIsTheOneTaken) {
    waits.events.push_back([&] {
        waits.now_us += 30'000;
        loop.push_key("x");
    });
    EXPECT_EQ(loop.take_key(), "x");
    EXPECT_EQ(waits.waits.size(), 1u);
}

// Between two empty polls: nothing (the menu waits with no limit), a drawing
// (the key prompt's marker) or a clock reading (a pause): those keep the blink.
struct BetweenPolls {
    const char* name;
    std::function<void(HostLoop&)> happens;
    bool without_limit;
};

class SecondEmptyPoll : public ::testing::TestWithParam<BetweenPolls> {};

TEST_P(SecondEmptyPoll, WaitsWithNoLimitOnlyWhenNothingHappenedSinceTheFirst) {
    FakeWaits waits;
    HostLoop loop{waits, tick_start(first_tick), 1};
    EXPECT_EQ(loop.take_key(), "");
    GetParam().happens(loop);
    waits.waits.clear();
    waits.events.push_back([&] {
        waits.now_us += 60'000'000;
        loop.push_key("k");
    });
    EXPECT_EQ(loop.take_key(), "k");
    ASSERT_EQ(waits.waits.size(), 1u);
    EXPECT_EQ(waits.waits[0], GetParam().without_limit ? std::nullopt : std::optional<std::int64_t>(key_wait_us));
}

INSTANTIATE_TEST_SUITE_P(
    HostLoop, SecondEmptyPoll,
    ::testing::Values(BetweenPolls{"nothing", [](HostLoop&) {}, true},
                      BetweenPolls{"drawn", [](HostLoop& loop) { loop.drawn(); }, false},
                      BetweenPolls{"clock_read", [](HostLoop& loop) { loop.clock_hundredths(); }, false},
                      BetweenPolls{"key_found",
                                   [](HostLoop& loop) {
                                       loop.push_key("a");
                                       loop.take_key();
                                   },
                                   false}),
    testing::CaseName{});

TEST_F(HostLoopTest, WhilePausedEveryCallWaitsWithNoLimitAndTheClockStandsStill) {
    loop.set_paused(true);
    EXPECT_EQ(waits.pause_changes, 1);
    waits.events.push_back([&] { waits.now_us += 10'000'000; });  // ten seconds paused, then an event
    waits.events.push_back([&] {
        waits.now_us += 5'000'000;
        loop.set_paused(false);
    });
    EXPECT_EQ(loop.clock_hundredths(), hundredths_of_tick(first_tick));
    EXPECT_EQ(waits.waits, (std::vector<std::optional<std::int64_t>>{std::nullopt, std::nullopt}));
    EXPECT_EQ(waits.pause_changes, 2);
    EXPECT_FALSE(loop.paused());
}

TEST_F(HostLoopTest, SettingThePauseItHasChangesNothing) {
    loop.set_paused(false);
    loop.set_paused(true);
    loop.set_paused(true);
    EXPECT_EQ(waits.pause_changes, 1);
}

TEST_F(HostLoopTest, LeavingTheLessonDuringAWaitDropsTheKeysAndResumes) {
    loop.set_paused(true);
    waits.events.push_back([&] {
        loop.push_key("a");
        loop.leave_lesson();
    });
    EXPECT_THROW(loop.clock_hundredths(), BackToMenu);
    EXPECT_EQ(waits.lessons_left, 1);
    EXPECT_FALSE(loop.paused());
    EXPECT_EQ(waits.pause_changes, 2);
    // The key typed before leaving is gone, and so is the request.
    waits.events.push_back([&] { loop.push_key("b"); });
    EXPECT_EQ(loop.take_key(), "b");
    EXPECT_EQ(waits.lessons_left, 1);
}

TEST_F(HostLoopTest, ForgettingTheRequestsDropsKeysAndTheLeaving) {
    loop.push_key("a");
    loop.leave_lesson();
    loop.forget_requests();
    EXPECT_EQ(loop.take_key(), "");
    EXPECT_EQ(waits.lessons_left, 0);
}

TEST_F(HostLoopTest, WhatTheHostsEventsAskForIsThrownAfterTheWait) {
    waits.events.push_back([&] { waits.display_lost = true; });
    EXPECT_THROW(loop.take_key(), HostError);
    EXPECT_EQ(waits.waits.size(), 1u);
}

}  // namespace
}  // namespace veludra
