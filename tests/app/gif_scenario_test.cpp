// The GIF of whole lessons, made as --gif makes it: decoded with giflib and
// compared, frame by frame, with the screen the headless run showed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/program.h"
#include "support/gif_test_support.h"
#include "formats/gif_writer.h"
#include "hosts/headless/headless_host.h"
#include "hosts/headless/headless_run.h"
#include "support/standard_palette.h"
#include "session/key_script.h"
#include "hosts/headless/trace_recorder.h"
#include "hosts/interactive/host_loop.h"
#include "session/tick_clock.h"
#include "screen/screen.h"

namespace veludra {
namespace {

// Keeps the whole screen at every frame and hands the frame on to the GIF.
class RecordingSink final : public FrameSink {
public:
    explicit RecordingSink(FrameSink& next) : next_(next) {}
    void frame(const Surface& surface, const PixelBox& changed, std::int64_t tick) override {
        screens.push_back(std::make_unique<Surface>(surface));
        ticks.push_back(tick);
        next_.frame(surface, changed, tick);
    }
    void end(std::int64_t tick) override {
        end_tick = tick;
        next_.end(tick);
    }
    std::vector<std::unique_ptr<Surface>> screens;
    std::vector<std::int64_t> ticks;
    std::int64_t end_tick = -1;

private:
    FrameSink& next_;
};

struct GifRun {
    HeadlessRun run;
    std::vector<std::string> trace;
    std::optional<testing::DecodedGif> gif;
    std::vector<std::unique_ptr<Surface>> screens;  // at each frame
};

GifRun make_gif(std::string_view keys, const ImageStyle& style = {}, double speed = 1, double hold_s = 3,
               std::int64_t key_ticks = 0, const ReplayTimes& times = {},
               const GifColourOrder& order = screen_colour_order) {
    std::vector<unsigned char> bytes;
    GifWriter writer(
        [&](std::span<const std::byte> data) {
            const auto* first = reinterpret_cast<const unsigned char*>(data.data());
            bytes.insert(bytes.end(), first, first + data.size());
        },
        style, speed, hold_s, order);
    RecordingSink recording(writer);
    TraceRecorder trace;
    GifRun result;
    result.run = run_headless(parse_key_script(keys), run_program, &trace, &recording, key_ticks, times);
    result.trace = trace.take_lines();
    result.gif = testing::decode_gif(bytes);
    result.screens = std::move(recording.screens);
    return result;
}

// The same keys in a window: the program over HostLoop, the window's own
// clock and reading rule, on a fake real clock that a wait moves on to its
// end at once (a machine that draws in no time). A key with a wait of its
// own comes once the program's clock has moved on by that many ticks, as a
// pupil who looks at the screen that long. Gives the real time from the
// first screen shown to the poll that finds no key left, in hundredths.
class WindowPace final : public Host, private HostWaits {
public:
    WindowPace(std::vector<std::string> keys, double speed, std::int64_t key_ticks)
        : keys_(std::move(keys)),
          key_ticks_(key_ticks),
          loop_(*this, tick_start(virtual_start_tick), speed),
          clock_(tick_start(virtual_start_tick), 0, speed) {}

    static double hundredths(std::string_view keys, double speed, std::int64_t key_ticks = 0) {
        WindowPace window(parse_key_script(keys).strings(), speed, key_ticks);
        Screen screen(window, nullptr);
        try {
            run_program(screen);
        } catch (const ProgramExit&) {
        }
        EXPECT_GE(window.first_shown_us_, 0);
        return double(window.end_us_ - window.first_shown_us_) / 1e4;
    }

    void show(const Surface& surface) override {
        if (first_shown_us_ < 0 && !surface.changed().empty()) first_shown_us_ = now_us_;
    }
    std::string take_key() override {
        if (keys_.empty()) {
            end_us_ = now_us_;
            throw ProgramExit{0};
        }
        for (std::int64_t tick = 0; tick < key_ticks_; ++tick) now_us_ += clock_.real_us_to_next_tick(now_us_);
        loop_.push_key(keys_.front());
        keys_.erase(keys_.begin());
        return loop_.take_key();
    }
    std::int32_t clock_hundredths() override { return loop_.clock_hundredths(); }
    void beep() override {}

private:
    std::int64_t real_now_us() override { return now_us_; }
    void present() override {}
    void wait(std::optional<std::int64_t> until_us) override {
        // Nothing here waits without a limit: the keys are there before
        // every poll.
        ASSERT_TRUE(until_us.has_value());
        now_us_ = std::max(now_us_, *until_us);
    }

    std::vector<std::string> keys_;
    std::int64_t key_ticks_;
    std::int64_t now_us_ = 0;
    std::int64_t first_shown_us_ = -1;
    std::int64_t end_us_ = -1;
    HostLoop loop_;
    ProgramClock clock_;  // the same as the loop's, for the pupil's waits
};

// The two-sides construction and its second step (keys down enter x).
class TwoSidesGif : public ::testing::Test {
protected:
    static void SetUpTestSuite() { plain = new GifRun(make_gif("down enter x")); }
    static void TearDownTestSuite() {
        delete plain;
        plain = nullptr;
    }
    static GifRun* plain;
};
GifRun* TwoSidesGif::plain = nullptr;

TEST_F(TwoSidesGif, DecodesWithTheSixteenColoursAndLoops) {
    ASSERT_TRUE(plain->gif.has_value()) << "giflib cannot read it";
    EXPECT_EQ(plain->gif->width, 640);
    EXPECT_EQ(plain->gif->height, 480);
    EXPECT_EQ(plain->gif->palette, testing::standard_palette);
    EXPECT_TRUE(plain->gif->loops_for_ever);
    EXPECT_GT(plain->gif->frames.size(), 50u);
}

TEST_F(TwoSidesGif, EveryFrameIsTheScreenAtThatMoment) {
    ASSERT_TRUE(plain->gif.has_value());
    const auto& frames = plain->gif->frames;
    ASSERT_EQ(frames.size(), plain->screens.size());
    testing::GifCompositor picture(*plain->gif);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        ASSERT_TRUE(picture.draw(frames[i])) << "frame " << i << " outside the screen";
        ASSERT_TRUE(std::equal(picture.pixels().begin(), picture.pixels().end(), plain->screens[i]->pixels().begin()))
            << "frame " << i;
        // Only what changed: after the first, no frame is the whole screen.
        if (i > 0) {
            EXPECT_LT(frames[i].width * frames[i].height, 640 * 480) << "frame " << i;
        }
    }
    // And the last is the screenshot of the same keys.
    EXPECT_TRUE(std::equal(picture.pixels().begin(), picture.pixels().end(), plain->run.surface.pixels().begin()));
}

TEST_F(TwoSidesGif, DelaysAddUpToTheWindowsDurationAndTheHold) {
    ASSERT_TRUE(plain->gif.has_value());
    const double duration = WindowPace::hundredths("down enter x", 1);
    EXPECT_GT(duration, 1000);  // the construction's pauses take seconds
    EXPECT_NEAR(plain->gif->total_delay() - 300, duration, 1.0);
}

// The key prompt's marker is drawn and wiped at once when its key is there,
// so it shows only in the last frame, where the run stops at a prompt.
TEST_F(TwoSidesGif, ThePromptsMarkerShowsOnlyInTheLastFrame) {
    // Row 30, column 56: pixels 440..447 across, 464..479 down.
    const auto marker_lit = [](const Surface& screen) {
        for (int y = 464; y < 480; ++y) {
            for (int x = 440; x < 448; ++x) {
                if (screen.at(x, y) != 0) return true;
            }
        }
        return false;
    };
    ASSERT_FALSE(plain->screens.empty());
    for (std::size_t i = 0; i + 1 < plain->screens.size(); ++i) EXPECT_FALSE(marker_lit(*plain->screens[i])) << i;
    EXPECT_TRUE(marker_lit(*plain->screens.back()));
}

TEST(GifSpeed, TwoHalvesTheDurationAndChangesNothingTheProgramSees) {
    const GifRun fast = make_gif("down enter x", {}, 2, 0);
    const GifRun slow = make_gif("down enter x", {}, 1, 0);
    ASSERT_TRUE(fast.gif.has_value());
    ASSERT_TRUE(slow.gif.has_value());
    EXPECT_NEAR(fast.gif->total_delay(), WindowPace::hundredths("down enter x", 2), 1.0);
    EXPECT_NEAR(fast.gif->total_delay() * 2, slow.gif->total_delay(), 2.0);
    EXPECT_EQ(fast.trace, slow.trace);
    EXPECT_EQ(fast.run.surface, slow.run.surface);
}

// Every lesson at every pace plays as long as the window shows it: the
// delays add up to the window's time of the same keys within 0.5 %. (The
// two-sides construction's 77 pauses take 27.08 s in the window; a clock
// that starts each pause a tick later and takes one tick off again makes
// 25.60 s of them.)
struct PaceCase {
    const char* name;
    const char* keys;
    std::int64_t key_ticks;  // --gif-key-time, in ticks
};

class GifPace : public ::testing::TestWithParam<std::tuple<PaceCase, double>> {};

TEST_P(GifPace, DelaysAddUpToTheWindowsTime) {
    const auto& [lesson, speed] = GetParam();
    const GifRun run = make_gif(lesson.keys, {}, speed, 0, lesson.key_ticks);
    ASSERT_TRUE(run.gif.has_value());
    const double window = WindowPace::hundredths(lesson.keys, speed, lesson.key_ticks);
    EXPECT_GT(window, 100 / speed);
    // The GIF counts whole hundredths: a short one at a high speed can be
    // no closer than one.
    EXPECT_NEAR(run.gif->total_delay(), window, std::max(window * 0.005, 1.0)) << lesson.name << " at speed " << speed;
}

const PaceCase pace_cases[] = {
    {"three_sides", "enter x x", 0},
    {"two_sides_and_angle", "down enter x x", 0},
    {"side_and_two_angles", "down down enter x x", 0},
    {"three_angles", "down down down enter x x", 0},
    {"three_sides_with_key_time", "enter x x", 5},
    {"centroid", "down down down down enter x x x x x x x x x x", 5},
    {"orthocentre", "down down down down down enter x x x x x x x x x x", 5},
};

INSTANTIATE_TEST_SUITE_P(Lessons, GifPace,
                         ::testing::Combine(::testing::ValuesIn(pace_cases), ::testing::Values(0.25, 1.0, 3.0, 8.0)),
                         [](const auto& info) {
                             const double speed = std::get<1>(info.param);
                             return std::string(std::get<0>(info.param).name) + "_at_" +
                                    std::to_string(int(speed * 100)) + "_percent";
                         });

// With the palette in the order a survey of the same keys finds, as --gif
// makes it, every lesson's GIF still shows each frame's screen exactly, in
// the screen's colours, at the same delays as in the screen's own order.
class GifInSurveyedOrder : public ::testing::TestWithParam<PaceCase> {};

TEST_P(GifInSurveyedOrder, ShowsEveryScreenAtItsDelay) {
    const PaceCase& lesson = GetParam();
    GifColourSurvey survey;
    run_headless(parse_key_script(lesson.keys), run_program, nullptr, &survey, lesson.key_ticks);
    const GifColourOrder order = survey.order();
    EXPECT_NE(order, screen_colour_order);  // the lessons draw little in blue, the screen's colour 1
    const GifRun run = make_gif(lesson.keys, {}, 1, 3, lesson.key_ticks, {}, order);
    const GifRun plain = make_gif(lesson.keys, {}, 1, 3, lesson.key_ticks);
    ASSERT_TRUE(run.gif.has_value());
    ASSERT_TRUE(plain.gif.has_value());
    const auto& frames = run.gif->frames;
    ASSERT_EQ(frames.size(), run.screens.size());
    ASSERT_EQ(frames.size(), plain.gif->frames.size());
    testing::GifCompositor picture(*run.gif);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].delay, plain.gif->frames[i].delay) << lesson.name << " frame " << i;
        ASSERT_TRUE(picture.draw(frames[i])) << "frame " << i << " outside the screen";
        const Surface& screen = *run.screens[i];
        for (std::size_t p = 0; p < picture.pixels().size(); ++p) {
            ASSERT_EQ(run.gif->palette.at(picture.pixels()[p]), testing::standard_palette.at(screen.pixels()[p]))
                << lesson.name << " frame " << i << " pixel " << p;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Lessons, GifInSurveyedOrder, ::testing::ValuesIn(pace_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GifScale, ThreeTriplesTheSidesOfTheScreenAndOfEveryFrame) {
    // Without paper's thickening a screen pixel is a 3 x 3 square, so every
    // frame's box of changed pixels is three times as large.
    const GifRun plain = make_gif("down enter x");
    const GifRun big = make_gif("down enter x", {3, RoomPalette::standard});
    ASSERT_TRUE(plain.gif.has_value());
    ASSERT_TRUE(big.gif.has_value());
    EXPECT_EQ(big.gif->width, 1920);
    EXPECT_EQ(big.gif->height, 1440);
    ASSERT_EQ(big.gif->frames.size(), plain.gif->frames.size());
    for (std::size_t i = 0; i < big.gif->frames.size(); ++i) {
        const auto& a = plain.gif->frames[i];
        const auto& b = big.gif->frames[i];
        EXPECT_EQ(b.delay, a.delay);
        if (b.width * b.height == 1) {
            // A frame that changes nothing, there for its delay: one pixel
            // at any scale.
            EXPECT_EQ(a.width * a.height, 1);
            continue;
        }
        EXPECT_EQ(b.left, 3 * a.left);
        EXPECT_EQ(b.top, 3 * a.top);
        EXPECT_EQ(b.width, 3 * a.width);
        EXPECT_EQ(b.height, 3 * a.height);
    }
    testing::GifCompositor picture(*big.gif);
    for (const auto& frame : big.gif->frames) ASSERT_TRUE(picture.draw(frame));
    EXPECT_EQ(picture.pixels(), render_image(big.run.surface, {3, RoomPalette::standard}).pixels);
}

TEST(GifPaper, MapsThePaletteAndEndsOnThePaperPicture) {
    const GifRun paper = make_gif("down enter x", {2, RoomPalette::paper});
    ASSERT_TRUE(paper.gif.has_value());
    ASSERT_EQ(paper.gif->palette.size(), 16u);
    EXPECT_EQ(paper.gif->palette[0], 0xFFFFFFu);
    EXPECT_EQ(paper.gif->palette[15], 0x000000u);
    testing::GifCompositor picture(*paper.gif);
    for (std::size_t i = 0; i < paper.gif->frames.size(); ++i) {
        ASSERT_TRUE(picture.draw(paper.gif->frames[i]));
        ASSERT_EQ(picture.pixels(), render_image(*paper.screens[i], {2, RoomPalette::paper}).pixels) << "frame " << i;
    }
}

// The centroid lesson moves only at its keys: without a time for them its
// GIF is one picture, with one it shows every step.
TEST(GifKeyTime, GivesTheKeyDrivenLessonsAFrameAtEveryStep) {
    const std::string keys = "down down down down enter x x x x x - x x";
    const GifRun still = make_gif(keys);
    const GifRun moving = make_gif(keys, {}, 1, 3, 9);
    ASSERT_TRUE(still.gif.has_value());
    ASSERT_TRUE(moving.gif.has_value());
    EXPECT_EQ(still.gif->frames.size(), 1u);
    // The menu at each of its five keys, then the lesson at each of its
    // eight, and the screen where the keys ran out.
    const std::size_t keys_read = 13;
    EXPECT_EQ(moving.gif->frames.size(), keys_read + 1);
    // Nine ticks a key, and nothing else takes time in these lessons.
    EXPECT_NEAR(moving.gif->total_delay() - 300, double(keys_read * 9) * 8640000.0 / 1573040.0, 1.0);
    EXPECT_EQ(moving.run.surface, still.run.surface);
    testing::GifCompositor picture(*moving.gif);
    for (std::size_t i = 0; i < moving.gif->frames.size(); ++i) {
        ASSERT_TRUE(picture.draw(moving.gif->frames[i]));
        ASSERT_TRUE(std::equal(picture.pixels().begin(), picture.pixels().end(), moving.screens[i]->pixels().begin()));
    }
}

// A run that ends by the program's own end (Esc at the menu) still ends the
// GIF, with the screen it left.
// A record's waits: each key shows the screen before it for its own time
// (one tick is 1/18.2 s, the GIF counts hundredths); a key without one takes
// --gif-key-time's. The marked moments are the screens a headless run of
// the keys before them stops on.
TEST(GifOfARecord, ShowsEachKeyAfterItsOwnWaitAndKeepsTheMarkedScreens) {
    ReplayTimes times;
    times.key_wait_ticks = {36, -1, 91};  // enter after 36 ticks, x after --gif-key-time's 9, x after 91
    times.marks = {1, 3};
    const GifRun run = make_gif("enter x x", {}, 1, 0, 9, times);
    ASSERT_TRUE(run.gif.has_value());
    const auto cs = [](std::int64_t ticks) { return int(std::lround(double(ticks) * 8640000.0 / 1573040.0)); };
    // The menu, then the lesson's start, each shown until its key.
    EXPECT_NEAR(run.gif->frames.at(0).delay, cs(36), 1);
    std::vector<int> delays;
    for (const auto& frame : run.gif->frames) delays.push_back(frame.delay);
    EXPECT_NE(std::find_if(delays.begin(), delays.end(), [&](int d) { return std::abs(d - cs(9)) <= 1; }),
              delays.end());
    EXPECT_NE(std::find_if(delays.begin(), delays.end(), [&](int d) { return std::abs(d - cs(91)) <= 1; }),
              delays.end());
    ASSERT_EQ(run.run.marked.size(), 2u);
    EXPECT_TRUE(run.run.marked[0] == run_headless(parse_key_script("enter"), run_program, Tracing::off).surface);
    EXPECT_TRUE(run.run.marked[1] == run_headless(parse_key_script("enter x x"), run_program, Tracing::off).surface);
    // Without the times, the same keys take --gif-key-time each.
    const GifRun plain = make_gif("enter x x", {}, 1, 0, 9);
    EXPECT_NEAR(plain.gif->frames.at(0).delay, cs(9), 1);
    EXPECT_GT(run.gif->total_delay() - plain.gif->total_delay(), cs(36 + 91 - 18) - 3);
}

// A program that ends after its last lesson (Esc, Esc) gives a GIF that
// ends on that lesson's last screen, the finished figure, not on the menu
// or the screen the program leaves; one whose keys run out at the menu ends
// on the menu; one that never shows a lesson ends on its own last screen.
TEST(GifEnd, TheProgramsOwnEndAfterALessonEndsOnTheLessonsLastScreen) {
    struct Case {
        const char* keys;
        bool ended;
        bool on_the_lesson;
    };
    for (const Case c : {Case{"enter x esc esc", true, true}, Case{"enter x menu up enter", true, true},
                         Case{"enter x esc", false, false}, Case{"down esc", true, false}}) {
        const GifRun run = make_gif(c.keys);
        ASSERT_TRUE(run.gif.has_value()) << c.keys;
        EXPECT_EQ(run.run.program_ended, c.ended) << c.keys;
        ASSERT_EQ(run.run.last_lesson_screen != nullptr, c.on_the_lesson) << c.keys;
        testing::GifCompositor picture(*run.gif);
        for (const auto& frame : run.gif->frames) ASSERT_TRUE(picture.draw(frame));
        const Surface& expected = c.on_the_lesson ? *run.run.last_lesson_screen : run.run.surface;
        EXPECT_TRUE(std::equal(picture.pixels().begin(), picture.pixels().end(), expected.pixels().begin()))
            << c.keys;
        if (c.keys == std::string_view("enter x esc esc")) {
            // The figure of the first build as the lesson waited with it;
            // only the key prompt's marker (row 30, column 56) is wiped.
            const Surface figure = run_headless(parse_key_script("enter x"), run_program, Tracing::off).surface;
            int differing_outside_the_marker = 0;
            for (int y = 0; y < Surface::height; ++y) {
                for (int x = 0; x < Surface::width; ++x) {
                    const bool in_marker = x >= 55 * 8 && x < 56 * 8 && y >= 29 * 16;
                    if (!in_marker && figure.at(x, y) != expected.at(x, y)) ++differing_outside_the_marker;
                }
            }
            EXPECT_EQ(differing_outside_the_marker, 0) << c.keys;
        }
        if (c.on_the_lesson) {
            EXPECT_FALSE(expected == run.run.surface) << c.keys;
        }
    }
}

}  // namespace
}  // namespace veludra
