// The clock of a run without a pupil: the headless host's, and a replay's of
// a session's keys. Both read this one clock, so that a replay of some keys
// takes the course a headless run of the same keys takes.
#pragma once

#include <cstdint>

#include "session/tick_clock.h"

namespace veludra {

// 08:00, rounded up to the next whole tick.
inline constexpr std::int64_t virtual_start_tick =
    (8 * 60 * 60 * 100 * ticks_per_day + hundredths_per_day - 1) / hundredths_per_day;
// A program that reads the clock for a virtual hour without polling the
// keyboard is spinning.
inline constexpr std::int64_t runaway_ticks = ticks_per_day / 24;

// Moves on one tick of the 18.2 Hz clock at every reading. A reading comes
// in two steps, so that a host can leave the lesson between them (a lesson
// left at a clock reading is told no time): count_reading, then read.
class VirtualClock {
public:
    // start_tick is taken modulo ticks_per_day.
    explicit VirtualClock(std::int64_t start_tick = virtual_start_tick)
        : tick_(((start_tick % ticks_per_day) + ticks_per_day) % ticks_per_day) {}

    // Counts one more reading since the last key poll; throws HostError once
    // runaway_ticks of them have passed.
    void count_reading();
    // The time of the current tick in hundredths, then moves on one tick
    // (wrapping at midnight).
    std::int32_t read() {
        const std::int32_t now = hundredths_of_tick(tick_);
        tick_ = (tick_ + 1) % ticks_per_day;
        return now;
    }
    // The program polled the keys (or left a lesson, which takes an entry of
    // the keys): the runaway count starts again.
    void key_polled() { readings_since_poll_ = 0; }

    // The tick the next reading answers with, 0 <= tick < ticks_per_day.
    std::int64_t tick() const { return tick_; }

private:
    std::int64_t tick_;
    std::int64_t readings_since_poll_ = 0;
};

}  // namespace veludra
