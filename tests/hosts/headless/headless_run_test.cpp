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

struct Frame {
    PixelBox changed;
    std::int64_t tick;
    Colour corner;  // the pixel at (0, 0) then
    friend bool operator==(const Frame&, const Frame&) = default;
};

class FrameList final : public FrameSink {
public:
    void frame(const Surface& surface, const PixelBox& changed, std::int64_t tick) override {
        frames.push_back({changed, tick, surface.at(0, 0)});
    }
    void end(std::int64_t tick) override { ends.push_back(tick); }
    std::vector<Frame> frames;
    std::vector<std::int64_t> ends;
};

// Draws, pauses a tick, draws, pauses twice for 0.2 s (four ticks each at
// any hour) with nothing drawn between, draws, reads the key that waits,
// draws again and waits for a key that never comes.
int draw_and_pause(Screen& screen) {
    screen.set_window(0, 0, 639, 479);
    screen.plot_point({0, 479}, 1);        // pixel (0, 0)
    screen.pause_seconds(0.05f);
    screen.plot_point({10, 469}, 2);       // pixel (10, 10)
    screen.pause_seconds(0.2f);
    screen.pause_seconds(0.2f);
    screen.plot_point({20, 459}, 3);       // pixel (20, 20)
    while (screen.read_key().empty()) {}
    screen.plot_point({0, 479}, 4);
    while (screen.read_key().empty()) {}
    return 0;
}

// Frames come where the program waits with something new drawn, timed at a
// window's pace: a pause lasts the ticks after its first reading.
TEST(HeadlessFrames, AreTakenAtWaitsAtTheWindowsPace) {
    FrameList frames;
    const HeadlessRun run = run_headless({"x"}, draw_and_pause, nullptr, &frames);
    EXPECT_FALSE(run.program_ended);
    const std::vector<Frame> expected{
        {{0, 0, 640, 480}, 0, 1},  // the first frame holds the whole screen
        {{10, 10, 11, 11}, 1, 1},
        // No frame at the second 0.2 s pause: nothing new. The key found at
        // once is no wait, so the last frame holds both points, at 1 + 4 + 4.
        {{0, 0, 21, 21}, 9, 4},
    };
    EXPECT_EQ(frames.frames, expected);
    EXPECT_EQ(frames.ends, std::vector<std::int64_t>{9});
}

// With a time for each key read, the key found at once is a wait too: the
// screen before it is a frame, and the key's ticks pass.
TEST(HeadlessFrames, AKeyReadTakesItsTimeWhenGivenOne) {
    FrameList frames;
    run_headless({"x"}, draw_and_pause, nullptr, &frames, 18);
    const std::vector<Frame> expected{
        {{0, 0, 640, 480}, 0, 1},
        {{10, 10, 11, 11}, 1, 1},
        {{20, 20, 21, 21}, 9, 1},   // the screen as the key is read
        {{0, 0, 1, 1}, 9 + 18, 4},  // after it, at the poll that finds none
    };
    EXPECT_EQ(frames.frames, expected);
    EXPECT_EQ(frames.ends, std::vector<std::int64_t>{27});
}

TEST(HeadlessFrames, NoneWithoutASinkAndTheSameRun) {
    FrameList frames;
    const HeadlessRun with = run_headless({"x"}, draw_and_pause, nullptr, &frames);
    const HeadlessRun without = run_headless({"x"}, draw_and_pause, nullptr, nullptr);
    EXPECT_EQ(with.surface, without.surface);
}

}  // namespace
}  // namespace veludra
