#include "hosts/headless/headless_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "hosts/headless/headless_host.h"
#include "hosts/headless/trace_recorder.h"
#include "screen/screen.h"

namespace veludra {
namespace {

int count(const std::vector<std::string>& lines, const std::string& line) {
    return int(std::count(lines.begin(), lines.end(), line));
}

// Plots a point, then beeps at every key it reads, forever.
int beep_at_every_key(Screen& screen) {
    screen.plot_point({0, 0}, 12);
    for (;;) {
        if (!screen.read_key().empty()) screen.beep();
    }
}

TEST(HeadlessRun, StopsAtThePollThatFindsNoKey) {
    const HeadlessRun run = run_headless({"a", "b"}, beep_at_every_key);
    EXPECT_FALSE(run.program_ended);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(count(run.trace, "beep"), 2);
    EXPECT_EQ(run.trace.back(), "beep");
    // (0, 0) in the standard window is pixel (160, 240).
    EXPECT_EQ(run.surface.at(160, 240), 12);
}

TEST(HeadlessRun, WithoutTracingKeepsNoLinesButTheSameScreen) {
    const HeadlessRun traced = run_headless({"a", "b"}, beep_at_every_key, Tracing::on);
    const HeadlessRun untraced = run_headless({"a", "b"}, beep_at_every_key, Tracing::off);
    EXPECT_FALSE(traced.trace.empty());
    EXPECT_TRUE(untraced.trace.empty());
    EXPECT_EQ(untraced.surface, traced.surface);
    EXPECT_EQ(untraced.surface.at(160, 240), 12);
}

TEST(HeadlessRun, ProgramThatEndsItselfLeavesItsKeys) {
    const HeadlessRun run = run_headless({"x", "y", "z"}, [](Screen& screen) -> int {
        screen.read_key();
        screen.end_program();
    });
    EXPECT_TRUE(run.program_ended);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.trace.back(), "end_program");
}

TEST(HeadlessRun, ARunawayProgramIsAnError) {
    EXPECT_THROW(run_headless({}, [](Screen& screen) -> int {
                     for (;;) screen.clock_seconds();
                 }),
                 HostError);
}

TEST(HeadlessRun, PausesAcrossMidnight) {
    // Three ticks before midnight, so that the pause of half a second must
    // count across the clock's fall back to 0.
    HeadlessHost host({}, HeadlessHost::ticks_per_day - 3);
    Screen screen(host);
    screen.pause_seconds(0.5f);
    const std::int32_t after = host.clock_hundredths();
    // The pause started at 23:59:59.83 and lasted at least 0.5 s: the next
    // reading lies a little after 00:00:00.33.
    EXPECT_GE(after, 33);
    EXPECT_LE(after, 60);
}

}  // namespace
}  // namespace veludra
