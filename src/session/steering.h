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
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "screen/host.h"
#include "screen/screen.h"

namespace veludra {

// Thrown by a live host from take_key or clock_hundredths when the teacher
// steps back (this many keys: presses that came together); run_steered
// catches it and runs the program again.
struct StepBack {
    std::size_t keys = 1;
};

// What a session's record is told as the session goes (see output/key_journal.h).
class SessionJournal {
public:
    virtual ~SessionJournal() = default;
    // The program read the key live (or left a lesson: back_to_menu_entry),
    // after the lesson had waited for it this long (0 when it was waiting).
    virtual void key_read(const std::string& key, double waited_s) = 0;
    // A step back took the last key away.
    virtual void stepped_back() = 0;
    // The teacher marked this moment (F12).
    virtual void marked() = 0;
};

class SessionKeys {
public:
    // start: keys played at once, on the virtual clock, before the session
    // goes live (they count as read).
    explicit SessionKeys(std::vector<std::string> start = {}) : keys_(std::move(start)) {}

    // Every key the program read, oldest first, with back_to_menu_entry
    // where a lesson was left at once.
    const std::vector<std::string>& keys() const { return keys_; }

    // The program read a key live; waited_s as SessionJournal says. A key
    // that a step forward pressed keeps the keys after it for the next
    // step forward; any other key forgets them.
    void read(const std::string& key, double waited_s);

    bool can_step_back() const { return !keys_.empty(); }
    // Takes the last key away, for a step forward; false when there is none.
    // A key pressed by a step forward and not read yet goes back first.
    bool step_back();
    // The key a step forward presses (back_to_menu_entry: leave the lesson),
    // or nullopt when nothing was stepped back from.
    std::optional<std::string> step_forward();
    // How many keys a step forward can press again.
    std::size_t forward_keys() const { return forward_.size() + pressed_forward_.size(); }

    void mark();
    // Told of every key read, step back and mark from now on (none: null).
    void set_journal(SessionJournal* journal) { journal_ = journal; }

    // The pictures of moments (see above): keys_read is how many entries
    // had been read at the first key poll after them.
    static constexpr std::size_t snapshot_every = 256;
    static constexpr std::size_t kept_snapshots = 4;
    bool wants_snapshot(std::size_t keys_read) const;
    void keep_snapshot(std::size_t keys_read, const Surface& surface);
    struct Snapshot {
        std::size_t keys_read = 0;
        std::unique_ptr<Surface> surface;
    };
    // The latest kept moment that a replay of these keys passes through at
    // a key poll, or null. A moment just before a lesson was left at once
    // is not one: the replay leaves at the first clock reading, maybe
    // before any poll.
    const Snapshot* snapshot_for(const std::vector<std::string>& replay) const;

private:
    std::vector<Snapshot> snapshots_;  // oldest first
    std::vector<std::string> keys_;
    std::vector<std::string> forward_;          // the next step forward's key last
    std::vector<std::string> pressed_forward_;  // pressed by a step forward, not read yet; oldest first
    SessionJournal* journal_ = nullptr;
};

using SteeredProgram = std::function<int(Screen&)>;

// Real microseconds on a steady clock, for the waits a journal is told.
using RealClock = std::function<std::int64_t()>;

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
ReplayedScreen replay_keys(const std::vector<std::string>& keys, const SteeredProgram& program);

}  // namespace veludra
