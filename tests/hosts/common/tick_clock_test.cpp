#include "hosts/common/tick_clock.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace veludra
