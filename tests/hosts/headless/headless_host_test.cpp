#include "hosts/headless/headless_host.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace veludra {
namespace {

constexpr std::int64_t day = HeadlessHost::ticks_per_day;

TEST(HeadlessClock, StartsAtEightInTheMorning) {
    HeadlessHost host({});
    const std::int32_t first = host.clock_hundredths();
    // 08:00:00.00 is 2880000 hundredths; the start is the first tick from then on.
    EXPECT_GE(first, 2880000);
    // A tick lasts less than 6 hundredths, so the first one from 08:00 on must fall within this
    // range. By the formula tested below it is tick 524347, which reads 2880001.
    EXPECT_LT(first, 2880000 + 6);
}

TEST(HeadlessClock, EveryReadingMovesOnOneTickOfFiveOrSixHundredths) {
    HeadlessHost host({"a"});
    std::int32_t previous = host.clock_hundredths();
    int fives = 0;
    int sixes = 0;
    for (int reading = 1; reading < 10000; ++reading) {
        const std::int32_t now = host.clock_hundredths();
        const std::int32_t step = now - previous;
        ASSERT_TRUE(step == 5 || step == 6) << "step " << step << " at reading " << reading;
        (step == 5 ? fives : sixes)++;
        previous = now;
    }
    // 8640000 / 1573040 = 5.4925 hundredths a tick: about half the steps are 6.
    EXPECT_NEAR(double(sixes) / (fives + sixes), 0.4925, 0.01);
}

TEST(HeadlessClock, ReadingsFollowTheTickFormula) {
    // The first reading gives the start tick itself and later ones move on: tick 100 reads 549, as
    // the division drops the fraction of 549.25.
    HeadlessHost host({}, 100);
    for (std::int64_t tick = 100; tick < 110; ++tick) {
        EXPECT_EQ(host.clock_hundredths(), tick * 8640000 / 1573040);
    }
}

TEST(HeadlessClock, FallsBackToZeroAtMidnight) {
    HeadlessHost host({}, day - 2);
    // Ticks 1573038 and 1573039 of the day, then 0, 1 and 2 of the next.
    const std::vector<std::int32_t> expected{8639989, 8639994, 0, 5, 10};
    std::vector<std::int32_t> readings;
    for (std::size_t i = 0; i < expected.size(); ++i) readings.push_back(host.clock_hundredths());
    EXPECT_EQ(readings, expected);
}

TEST(HeadlessClock, StartTickIsTakenModuloADay) {
    // One tick past a whole day is tick 1, or 5.49 hundredths, cut to 5.
    HeadlessHost host({}, day + 1);
    EXPECT_EQ(host.clock_hundredths(), 5);
}

TEST(HeadlessClock, ALastTickOfTheDayStaysBelowMidnight) {
    EXPECT_EQ(HeadlessHost::hundredths_of_tick(day - 1), 8639994);
    EXPECT_EQ(HeadlessHost::hundredths_of_tick(0), 0);
}

// The guard turns a program that spins on the clock, never reading a key, into
// an error instead of a run that never ends.
class RunawayGuard : public ::testing::Test {
protected:
    void read_clock(std::int64_t times) {
        for (std::int64_t i = 0; i < times; ++i) host.clock_hundredths();
    }
    // The keys are there so that a poll can succeed and restart the count.
    HeadlessHost host{{"a", "b"}};
};

TEST_F(RunawayGuard, AllowsAnHourOfReadingsWithoutAKey) {
    EXPECT_NO_THROW(read_clock(HeadlessHost::runaway_ticks));
}

TEST_F(RunawayGuard, StopsTheReadingAfterAnHour) {
    read_clock(HeadlessHost::runaway_ticks);
    // The limit is inclusive: exactly runaway_ticks readings pass and the next one throws.
    EXPECT_THROW(host.clock_hundredths(), HostError);
}

TEST_F(RunawayGuard, AKeyPollStartsTheHourAgain) {
    read_clock(HeadlessHost::runaway_ticks);
    EXPECT_EQ(host.take_key(), "a");
    EXPECT_NO_THROW(read_clock(HeadlessHost::runaway_ticks));
    EXPECT_THROW(host.clock_hundredths(), HostError);
}

TEST(HeadlessClock, RunawayIsAboutOneVirtualHour) {
    // One hour is 360000 hundredths.
    const std::int64_t span = HeadlessHost::hundredths_of_tick(HeadlessHost::runaway_ticks);
    // The tolerance is about one tick, since an hour is not a whole number of ticks.
    EXPECT_NEAR(double(span), 360000.0, 6.0);
}

TEST(HeadlessKeys, ComeInScriptOrderThenEndTheRun) {
    // The explicit length is needed because the string starts with a zero byte, where a plain
    // literal would end.
    const std::string up = std::string("\0H", 2);
    HeadlessHost host({up, "\r", "-"});
    EXPECT_EQ(host.keys_left(), 3u);
    EXPECT_EQ(host.take_key(), up);
    EXPECT_EQ(host.take_key(), "\r");
    EXPECT_EQ(host.take_key(), "-");
    // Taking the last key does not count as running out; only the poll that finds no key sets the
    // flag.
    EXPECT_FALSE(host.keys_ran_out());
    try {
        host.take_key();
        FAIL() << "an empty queue must end the run";
    } catch (const ProgramExit& exit) {
        EXPECT_EQ(exit.status, 0);
    }
    EXPECT_TRUE(host.keys_ran_out());
}

TEST(HeadlessKeys, AnEmptyScriptEndsAtTheFirstPoll) {
    HeadlessHost host({});
    EXPECT_THROW(host.take_key(), ProgramExit);
    EXPECT_TRUE(host.keys_ran_out());
}

// Waits that no key file gives any more (each is bounded to an hour where
// it is read, and a key's own wait is kept in 32 bits) still never wrap the
// shown clock round: the sum is checked, here of the wait every key takes.
TEST(HeadlessKeys, ShownWaitsThatWouldOverflowTheClockStopTheRun) {
    HeadlessHost host({"x", "y", "z"});
    const std::int64_t half = std::numeric_limits<std::int64_t>::max() / 2;
    host.set_key_wait_ticks(half);
    EXPECT_EQ(host.take_key(), "x");
    EXPECT_EQ(host.take_key(), "y");
    EXPECT_THROW(host.take_key(), HostError);
}

TEST(HeadlessHost, CountsBeeps) {
    HeadlessHost host({});
    host.beep();
    host.beep();
    EXPECT_EQ(host.beeps(), 2);
}

}  // namespace
}  // namespace veludra
