#include "session/virtual_clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "screen/host.h"

namespace veludra {
namespace {

constexpr std::int64_t day = ticks_per_day;

struct StartCase {
    const char* name;
    std::int64_t start_tick;
    std::vector<std::int32_t> readings;  // floor(tick * 8640000 / 1573040) of the ticks in turn
};

class VirtualClockFrom : public ::testing::TestWithParam<StartCase> {};

TEST_P(VirtualClockFrom, MovesOnOneTickAtEveryReading) {
    VirtualClock clock(GetParam().start_tick);
    std::vector<std::int32_t> readings;
    for (std::size_t i = 0; i < GetParam().readings.size(); ++i) {
        clock.count_reading();
        readings.push_back(clock.read());
    }
    EXPECT_EQ(readings, GetParam().readings);
}

INSTANTIATE_TEST_SUITE_P(
    Starts, VirtualClockFrom,
    ::testing::Values(
        // 08:00 is 524346.67 ticks into the day; the clock starts at the next
        // whole tick, 08:00:00.01, and goes on in steps of 5 or 6 hundredths.
        StartCase{"eight_in_the_morning", virtual_start_tick, {2880001, 2880007, 2880012}},
        StartCase{"tick_100", 100, {549, 554, 560}},
        // Ticks 1573038 and 1573039 of the day, then 0, 1 and 2 of the next.
        StartCase{"round_midnight", day - 2, {8639989, 8639994, 0, 5, 10}},
        StartCase{"a_day_and_a_tick", day + 1, {5, 10}},
        StartCase{"a_tick_before_the_day", -1, {8639994, 0}}),
    [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

TEST(VirtualClock, AReadingCountedButNotReadLeavesTheTickWhereItWas) {
    // A lesson left at a clock reading is told no time.
    VirtualClock clock(100);
    clock.count_reading();
    EXPECT_EQ(clock.tick(), 100);
    EXPECT_EQ(clock.read(), 549);
    EXPECT_EQ(clock.tick(), 101);
}

// The guard turns a program that spins on the clock, never reading a key,
// into an error instead of a run that never ends.
TEST(VirtualClock, StopsAnHourOfReadingsWithoutAKeyPollUntilTheKeysArePolled) {
    VirtualClock clock;
    for (std::int64_t i = 0; i < runaway_ticks; ++i) clock.count_reading();
    EXPECT_THROW(clock.count_reading(), HostError);
    clock.key_polled();
    for (std::int64_t i = 0; i < runaway_ticks; ++i) clock.count_reading();
    EXPECT_THROW(clock.count_reading(), HostError);
}

TEST(VirtualClock, TheRunawayHourIsAnHourOfTicks) {
    // One hour is 360000 hundredths, a tick at most 6.
    EXPECT_NEAR(double(hundredths_of_tick(runaway_ticks)), 360000.0, 6.0);
}

}  // namespace
}  // namespace veludra
