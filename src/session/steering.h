// Stepping through a session, free of any platform. A lesson is a pure
// function of the keys it has read (the clock paces it and decides nothing),
// so the keys of the session are its whole state:
//   - SessionKeys keeps every key the program read, with back_to_menu_entry
//     where a lesson was left at once, and the keys a step back took away;
//   - run_steered runs the program over a live host; a step back (StepBack,
//     thrown by the live host from take_key or clock_hundredths) drops the
//     last key and runs the program again from its start with the keys that
//     remain, on a virtual clock, silent and unseen, up to where a headless
//     run of those keys stops (the first key poll that finds no key); there
//     the live host is shown the screen and takes over. Keys given at the
//     start (--keys in the window, a link on the page) are played the same
//     way before the session goes live.
// A step forward presses the key the last step back took away, live, with
// its animation; a key the pupil types after a step back forgets the rest.
//
// The replay draws no pixel before it must. The session keeps the picture
// of a few moments (every snapshot_every keys, the last kept_snapshots of
// them): the screen at the first key poll after that many keys, which the
// keys alone decide. A replay runs without drawing up to the latest kept
// moment it passes, takes that picture, and draws from there. Without
// one, a first pass counts the clears of the screen without drawing, and
// a second draws only after the last of them (Screen::draw_from_clear).
// The lessons never read pixels back, so the screen comes out the same.
//
// Nor does a replay run the lessons that the session has left behind. At
// the first key poll of the menu after a lesson (a lesson return: the host
// is told the lesson's keys, then the menu's), the program's whole state
// is the item the menu highlights, and a few keys take a program from its
// start to the same place: the program's lesson_return, the menu's keys
// down to the item, Enter, and a leave of the lesson at once. So a replay
// plays those keys, then the session's keys from its latest lesson return
// on, and a step back costs what the keys of the lesson it is in cost,
// however long the session has run. The replay checks that the lead comes
// back to the menu on that item, at the lead's end, and runs again from the
// start if it does not.
//
// Each job is a unit of its own: the session's keys (session_keys.h), the
// replayed keys and their clock, shared with the headless host
// (key_replay.h, virtual_clock.h), the kept moments (kept_moments.h), the
// hand-over to the live host with the screen's words (hand_over.h,
// handed_over_words.h), and the live keys told to the session
// (live_keys.h). steering.cpp joins them in the host of one run.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <string>
#include <vector>

#include "screen/host.h"
#include "screen/screen.h"
#include "session/session_keys.h"

namespace veludra {

// Thrown by a live host from take_key or clock_hundredths when the teacher
// steps back (this many keys: presses that came together); run_steered
// catches it and runs the program again.
struct StepBack {
    std::size_t keys = 1;
};

// The program a session runs, and the keys that bring it from its start to
// a lesson return on an item (none: every replay starts at the start).
struct SteeredProgram {
    template <typename Run>
        requires(std::invocable<Run&, Screen&> && !std::same_as<std::decay_t<Run>, SteeredProgram>)
    SteeredProgram(Run run_) : run(std::move(run_)) {}  // NOLINT: any program steers
    SteeredProgram(std::function<int(Screen&)> run_, std::function<KeyList(int item)> lesson_return_)
        : run(std::move(run_)), lesson_return(std::move(lesson_return_)) {}

    int operator()(Screen& screen) const { return run(screen); }

    std::function<int(Screen&)> run;
    std::function<KeyList(int item)> lesson_return;
};

// Runs program on a Screen over live, the session's keys first played on a
// virtual clock, and again after every step back, until it ends; returns its
// status. ProgramExit and HostError from the live host pass through, and so
// does HostError from a replay that reads the clock for an hour of virtual
// time without a key poll. real_now_us times the waits (none: no times).
int run_steered(Host& live, SessionKeys& session, const SteeredProgram& program,
                const RealClock& real_now_us = {});

// The screen the session's keys lead to, as a step back or --keys in a
// window would show it, and whether the program ended on the way. For
// tests and benchmarks: the replay of run_steered without a live host,
// with the session's kept moments.
struct ReplayedScreen {
    Surface surface;
    bool program_ended = false;
};
ReplayedScreen replay_session(SessionKeys& session, const SteeredProgram& program);
ReplayedScreen replay_keys(const KeyList& keys, const SteeredProgram& program);

}  // namespace veludra
