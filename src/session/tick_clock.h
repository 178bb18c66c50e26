// The time of day as the program sees it: the wall clock read at the pace of
// the PC's timer, which ticks 1573040 times a day (about 18.2 Hz), so that
// clock readings advance by 5 or 6 hundredths at a time.
#pragma once

#include <cstdint>

namespace veludra {

inline constexpr std::int64_t ticks_per_day = 1573040;
inline constexpr std::int64_t microseconds_per_day = std::int64_t{24} * 60 * 60 * 1'000'000;
inline constexpr std::int64_t hundredths_per_day = std::int64_t{24} * 60 * 60 * 100;

// The tick that a time of day (0 <= us < microseconds_per_day) falls in:
// floor(seconds * 1573040 / 86400).
std::int64_t tick_at(std::int64_t microseconds_since_midnight);

// The clock reading of a tick: floor(tick * 8640000 / 1573040) hundredths.
std::int32_t hundredths_of_tick(std::int64_t tick);

// Whole ticks of the 18.2 Hz clock nearest to the seconds.
std::int64_t ticks_of_seconds(double seconds);

// The first microsecond of the day that lies in the tick; for ticks_per_day
// (the tick after the last) it is microseconds_per_day, that is, midnight.
std::int64_t tick_start(std::int64_t tick);

// Microseconds since local midnight by the wall clock, as the clock on the
// pupil's desk shows it (daylight saving included).
std::int64_t local_microseconds_since_midnight();

// The program's time of day, kept on a steady real clock so that a pupil's
// lesson is paced by the tick whatever the wall clock does: it starts at the
// wall clock's time of day, runs `speed` times as fast as real time (2 halves
// every pause) and stands still while paused. Real time is whatever the host
// counts in microseconds (steady_clock, performance.now()); only differences
// of it matter.
class ProgramClock {
public:
    ProgramClock(std::int64_t start_of_day_us, std::int64_t real_now_us, double speed = 1);

    // Microseconds since midnight, 0 <= result < microseconds_per_day.
    std::int64_t time_of_day_us(std::int64_t real_now_us) const;
    // Real microseconds from now until the clock enters the next tick (at
    // least 1); while paused, the wait that would follow the resume.
    std::int64_t real_us_to_next_tick(std::int64_t real_now_us) const;

    void pause(std::int64_t real_now_us);
    void resume(std::int64_t real_now_us);
    bool paused() const { return paused_since_us_ >= 0; }
    double speed() const { return speed_; }

private:
    // Program microseconds since the start, which stop while paused.
    std::int64_t elapsed_us(std::int64_t real_now_us) const;

    std::int64_t start_of_day_us_;
    std::int64_t real_start_us_;
    double speed_;
    std::int64_t paused_total_us_ = 0;
    std::int64_t paused_since_us_ = -1;
};

// Which clock readings may sleep until the next tick. A pause reads its start
// and then polls until the clock has moved on far enough; its start comes
// right after the reading that ended the pause before, in the same tick, and
// must not wait, or every pause would last a tick longer than on a PC. So the
// second reading within a tick returns at once and only a third one waits:
// back-to-back pauses last the whole ticks they last on a PC, and polling
// between ticks costs no CPU.
class TickReadings {
public:
    bool must_wait_for_next_tick(std::int64_t tick) const {
        return tick == last_tick_ && readings_in_tick_ >= 2;
    }
    void record(std::int64_t tick) {
        readings_in_tick_ = tick == last_tick_ ? readings_in_tick_ + 1 : 1;
        last_tick_ = tick;
    }

private:
    std::int64_t last_tick_ = -1;
    int readings_in_tick_ = 0;
};

// Where a pause ends on a host that answers the clock as a window does
// (TickReadings): the pause reads its start in start_tick, the tick where
// the pause before it ended, then the clock once a tick, and ends in the
// first tick whose hundredths lie `hundredths` or more past its start's
// (counting on across midnight). Ticks are counted on from any start, not
// wrapped: the result minus start_tick is the pause's length in ticks.
std::int64_t pause_end_tick(std::int64_t start_tick, long hundredths);

}  // namespace veludra
