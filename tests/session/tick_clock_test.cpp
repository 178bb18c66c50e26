#include "session/tick_clock.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace veludra {
namespace {

constexpr std::int64_t second_us = 1'000'000;

// One tick lasts 86400 / 1573040 s = 54925.49... microseconds.
TEST(TickClock, TicksAreCountedFromMidnightAtTheTimersPace) {
    EXPECT_EQ(tick_at(0), 0);
    EXPECT_EQ(tick_at(54925), 0);
    EXPECT_EQ(tick_at(54926), 1);
    EXPECT_EQ(tick_at(second_us), 18);  // 18.2 ticks in a second, floored
    // 08:00 lies 0.67 of a tick into tick 524346.
    EXPECT_EQ(tick_at(8 * 3600 * second_us), 524346);
    EXPECT_EQ(tick_at(microseconds_per_day - 1), ticks_per_day - 1);
}

TEST(TickClock, ReadingsAdvanceByFiveOrSixHundredths) {
    EXPECT_EQ(hundredths_of_tick(0), 0);
    EXPECT_EQ(hundredths_of_tick(1), 5);    // 5.49
    EXPECT_EQ(hundredths_of_tick(2), 10);   // 10.98
    EXPECT_EQ(hundredths_of_tick(3), 16);   // 16.48
    EXPECT_EQ(hundredths_of_tick(18), 98);  // 98.87
    // The tick that holds 08:00 reads just before it.
    EXPECT_EQ(hundredths_of_tick(524346), 2879996);
    for (std::int64_t tick = 1; tick < ticks_per_day; tick += 997) {
        const std::int32_t step = hundredths_of_tick(tick) - hundredths_of_tick(tick - 1);
        EXPECT_TRUE(step == 5 || step == 6) << "tick " << tick << " steps by " << step;
    }
}

TEST(TickClock, FallsBackToZeroAtMidnight) {
    const std::int64_t last = tick_at(microseconds_per_day - 1);
    EXPECT_EQ(hundredths_of_tick(last), 8639994);  // 23:59:59.94
    // The microsecond after the last of the day is 0:00 of the next.
    EXPECT_EQ(tick_at(0), 0);
    EXPECT_EQ(hundredths_of_tick(tick_at(0)), 0);
    // A wait at the last tick of the day ends at midnight, not beyond it.
    EXPECT_EQ(tick_start(ticks_per_day), microseconds_per_day);
}

TEST(TickClock, TickStartIsTheFirstMicrosecondOfItsTick) {
    EXPECT_EQ(tick_start(0), 0);
    EXPECT_EQ(tick_start(1), 54926);
    for (std::int64_t tick = 1; tick < ticks_per_day; tick += 1009) {
        EXPECT_EQ(tick_at(tick_start(tick)), tick);
        EXPECT_EQ(tick_at(tick_start(tick) - 1), tick - 1);
    }
}

TEST(TickClock, TheWallClockLiesWithinTheDay) {
    const std::int64_t now = local_microseconds_since_midnight();
    EXPECT_GE(now, 0);
    EXPECT_LT(now, microseconds_per_day);
}

TEST(TickReadings, APauseStartsInTheTickThatEndedThePauseBefore) {
    TickReadings readings;
    const auto read = [&](std::int64_t tick) {
        const bool waits = readings.must_wait_for_next_tick(tick);
        if (!waits) readings.record(tick);
        return waits;
    };
    EXPECT_FALSE(read(100));  // a pause's last poll sees the tick change
    EXPECT_FALSE(read(100));  // the next pause's start, in the same tick
    EXPECT_TRUE(read(100));   // its first poll sleeps until the next tick
    EXPECT_FALSE(read(101));
    EXPECT_FALSE(read(101));
    EXPECT_TRUE(read(101));
    EXPECT_FALSE(read(0));    // midnight is a new tick too
}

// A pause ends in the first tick whose reading lies its hundredths past
// its start's: 0.05 s is one tick (readings step by 5 or 6), 0.2 s four,
// 0.5 s nine or ten depending on where the steps fall.
TEST(PauseEndTick, CountsWholeHundredthsFromTheStartsReading) {
    struct Case {
        std::int64_t start_tick;
        long hundredths;
        std::int64_t end_tick;
    };
    for (const Case c : {
             Case{0, 5, 1},     // 0 -> 5
             Case{0, 20, 4},    // 0 -> 16 at tick 3, 21 at tick 4
             Case{0, 50, 10},   // 49 at tick 9 falls short
             Case{2, 50, 11},   // 10.98 -> 60.42: nine ticks
             Case{1, 50, 11},   // 5.49 -> 60.42: ten
             Case{ticks_per_day - 1, 20, ticks_per_day + 3},  // 23:59:59.94 -> 0:00:00.16
             Case{ticks_per_day - 1, 50, ticks_per_day + 9},
             Case{ticks_per_day + 2, 50, ticks_per_day + 11},  // counted on past midnight
         }) {
        EXPECT_EQ(pause_end_tick(c.start_tick, c.hundredths), c.end_tick)
            << c.start_tick << " + " << c.hundredths << " hundredths";
    }
}

struct ClockCase {
    const char* name;
    double speed;
    std::int64_t real_us;
    std::int64_t expected_us;  // time of day
};

void PrintTo(const ClockCase& c, std::ostream* out) { *out << c.name; }

class ProgramClockAt : public ::testing::TestWithParam<ClockCase> {};

// Started at 12:00 at real time 5 s (real time has any origin).
TEST_P(ProgramClockAt, RunsAtItsSpeedFromTheStart) {
    const ClockCase& c = GetParam();
    const ProgramClock clock(12 * 3600 * second_us, 5 * second_us, c.speed);
    EXPECT_EQ(clock.time_of_day_us(c.real_us), c.expected_us);
}

INSTANTIATE_TEST_SUITE_P(
    Speeds, ProgramClockAt,
    ::testing::Values(
        ClockCase{"at_the_start", 1, 5 * second_us, 12 * 3600 * second_us},
        ClockCase{"one_second_on", 1, 6 * second_us, (12 * 3600 + 1) * second_us},
        ClockCase{"twice_as_fast", 2, 6 * second_us, (12 * 3600 + 2) * second_us},
        ClockCase{"a_quarter_as_fast", 0.25, 9 * second_us, (12 * 3600 + 1) * second_us},
        ClockCase{"eight_times", 8, 5 * second_us + 10, 12 * 3600 * second_us + 80},
        // Half a day at double speed later it is midnight again.
        ClockCase{"round_midnight", 2, 5 * second_us + 6 * 3600 * second_us, 0},
        // Real time read before the start (a host's clocks out of step) counts as the start.
        ClockCase{"before_the_start", 1, 4 * second_us, 12 * 3600 * second_us}),
    [](const ::testing::TestParamInfo<ClockCase>& info) { return std::string(info.param.name); });

TEST(ProgramClock, StandsStillWhilePausedAndGoesOnFromThere) {
    ProgramClock clock(0, 0);
    clock.pause(3 * second_us);
    EXPECT_TRUE(clock.paused());
    EXPECT_EQ(clock.time_of_day_us(10 * second_us), 3 * second_us);
    clock.pause(11 * second_us);  // a second pause changes nothing
    clock.resume(20 * second_us);
    EXPECT_FALSE(clock.paused());
    EXPECT_EQ(clock.time_of_day_us(21 * second_us), 4 * second_us);
    clock.resume(30 * second_us);  // nor does a second resume
    EXPECT_EQ(clock.time_of_day_us(31 * second_us), 14 * second_us);
}

TEST(ProgramClock, WaitsForTheNextTickInRealTime) {
    // 08:00 lies 0.67 of a tick into its tick; tick 524347 starts at
    // ceil(524347 * 86400e6 / 1573040) us, 18309 us on.
    const std::int64_t eight = 8 * 3600 * second_us;
    const std::int64_t next = tick_start(tick_at(eight) + 1) - eight;
    EXPECT_EQ(next, 18309);
    EXPECT_EQ(ProgramClock(eight, 0).real_us_to_next_tick(0), next);
    EXPECT_EQ(ProgramClock(eight, 0, 2).real_us_to_next_tick(0), (next + 1) / 2);
    EXPECT_EQ(ProgramClock(eight, 0, 0.25).real_us_to_next_tick(0), next * 4);
    // The last tick of the day ends at midnight.
    const std::int64_t late = microseconds_per_day - 10;
    EXPECT_EQ(ProgramClock(late, 0).real_us_to_next_tick(0), 10);
    EXPECT_EQ(tick_at(ProgramClock(late, 0).time_of_day_us(10)), 0);
}

}  // namespace
}  // namespace veludra
