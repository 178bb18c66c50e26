// How a host with a pupil in front of it reads the clock and polls the keys,
// free of any platform: the window and the page differ only in how they
// wait, which they give as a HostWaits.
//
// The program polls: pause_seconds reads the clock over and over, the menu
// and the key prompt take keys over and over. So
//   - the third clock reading within one tick waits until the next tick
//     (TickReadings says why the second does not);
//   - a key poll that finds nothing waits up to a blink (250 ms) for a key,
//     or with no time limit when KeyPolls says nothing can change meanwhile;
//   - while the lesson is paused, every call waits, with no time limit;
//   - after every wait, what the pupil asked for happens: leaving the lesson
//     throws BackToMenu, a step back throws StepBack (session/steering.h),
//     with the keys that waited dropped;
//   - the queue holds 15 keys, as the PC's keyboard buffer does: a key typed
//     when it is full is dropped with a beep (HostWaits::queue_full);
//   - a tap or a bar press stands for its keys only while no other such
//     press waits in the queue: a finger is no keyboard, and taps made
//     during an animation would otherwise queue a build each. One made
//     while one waits is dropped without a sound (push_press).
// Every wait goes through HostWaits::wait, which handles the events that
// come meanwhile (they push keys, pause, ask to leave).
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "hosts/interactive/key_polls.h"
#include "session/steering.h"
#include "session/tick_clock.h"

namespace veludra {

class HostWaits {
public:
    virtual ~HostWaits() = default;
    // Real microseconds on a steady clock; only differences matter.
    virtual std::int64_t real_now_us() = 0;
    // Handles the events that already wait, without waiting (a key poll
    // does this first, before it looks at the keys).
    virtual void take_waiting_events() {}
    // Shows what was drawn and not shown yet; called before every wait.
    virtual void present() = 0;
    // Waits for events until the real time until_us (none: no limit) or
    // sooner, handling those that come.
    virtual void wait(std::optional<std::int64_t> until_us) = 0;
    // Throws what the host's own events asked for (a display lost); called
    // after every wait and before each clock reading or key poll.
    virtual void act_on_requests() {}
    // The clock was paused or resumed.
    virtual void paused_changed() {}
    // The program leaves the lesson: BackToMenu is thrown right after.
    virtual void leaving_lesson() {}
    // A key typed into a full queue was dropped: the PC beeps.
    virtual void queue_full() {}
};

class HostLoop {
public:
    // The clock starts at start_of_day_us, at speed times real time.
    HostLoop(HostWaits& waits, std::int64_t start_of_day_us, double speed);
    HostLoop(const HostLoop&) = delete;
    HostLoop& operator=(const HostLoop&) = delete;

    // The next key, or "" when none came within the poll's wait.
    std::string take_key();
    // The program's clock: the hundredths of the tick it is in.
    std::int32_t clock_hundredths();

    // The keys the session has read, for stepping back and forward (none:
    // the host keeps no session).
    void set_session(SessionKeys* session) { session_ = session; }

    // From the host's events. A key typed into a full queue is dropped.
    void push_key(std::string key);
    // The keys of a tap or a bar press, all of them or none: none while the
    // keys of an earlier press still wait to be read, or without room for
    // them all; dropped silently, since the beep is the keyboard's.
    void push_press(const std::vector<std::string>& keys);
    bool keys_waiting() const { return !keys_.empty(); }
    void drawn() { key_polls_.drawn(); }
    void set_paused(bool paused);
    bool paused() const { return clock_.paused(); }
    // Leaves the lesson at the next clock reading or key poll, or at once
    // when one of them is waiting.
    void leave_lesson() { leaving_ = true; }
    // Steps back at the next clock reading or key poll (StepBack), one key
    // more at each call before then, as far as the session has keys.
    void step_back();
    // Presses again the key that the last step back took away, ahead of
    // the keys that wait and after those earlier steps forward pressed; it
    // is never dropped. A lesson left at once is left in its turn among
    // them, and the keys pressed after it stay. A step back not taken yet
    // is undone instead.
    void step_forward();
    // Drops the keys that wait and a request to leave the lesson or step back.
    void forget_requests();

private:
    // Throws what was asked for; waits while paused.
    void between_waits();

    HostWaits& waits_;
    ProgramClock clock_;
    TickReadings readings_;
    KeyPolls key_polls_;
    std::deque<std::string> keys_;
    std::size_t forwarded_ = 0;  // of keys_, the first ones, pressed by steps forward
    // Of keys_, how many are to be read before the last key of a press has
    // been (0: none waits). A press's keys follow those of steps forward.
    std::size_t press_waits_ = 0;
    bool leaving_ = false;
    std::size_t steps_back_ = 0;  // asked for since the last wait
    SessionKeys* session_ = nullptr;
};

// How many keys the queue holds, as the PC's keyboard buffer.
inline constexpr std::size_t key_queue_size = 15;

// How long a key poll that finds nothing waits for a key: the key prompt's
// marker changes colour at every poll, so this is half its blink.
inline constexpr std::int64_t key_wait_us = 250'000;

}  // namespace veludra
