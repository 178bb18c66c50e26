#include "screen/screen.h"

#include <gtest/gtest.h>

#include "screen/keys.h"
#include "support/test_host.h"

namespace veludra {
namespace {

using testing::TestHost;
using testing::TraceLog;

class ScreenTest : public ::testing::Test {
protected:
    ScreenTest() : screen(host, &log) {
        screen.set_screen_mode();
        screen.set_window(-200, 300, 600, -300);
    }

    Colour pixel(Point p) const {
        const PixelPoint px = screen.window().to_pixel(p);
        return screen.surface().at(int(px.x_px), int(px.y_px));
    }

    TestHost host;
    TraceLog log;
    Screen screen;
};

TEST_F(ScreenTest, MovesThePenToTheLastPointEachOperationIsGiven) {
    const Point centre{200, 0};
    EXPECT_EQ(screen.pen(), centre);
    screen.plot_point({10, 20});
    EXPECT_EQ(screen.pen(), (Point{10, 20}));
    screen.draw_line({30, 40}, 1);  // from the pen
    EXPECT_EQ(screen.pen(), (Point{30, 40}));
    EXPECT_EQ(log.lines.back(), "draw_line 10 20 30 40 1");
    screen.draw_line({-1, -2}, {-3, -4}, 2);
    EXPECT_EQ(screen.pen(), (Point{-3, -4}));
    screen.draw_line({-5000, 7}, 3);  // entirely outside: the pen still moves
    EXPECT_EQ(screen.pen(), (Point{-5000, 7}));
    screen.fill_box({1, 2}, {3, 4}, 5);
    EXPECT_EQ(screen.pen(), (Point{3, 4}));
    screen.draw_circle({50, 60}, 3.75f, 10);
    EXPECT_EQ(screen.pen(), (Point{50, 60}));
    screen.paint_region({70, 80}, 10, 10);
    EXPECT_EQ(screen.pen(), (Point{70, 80}));
    screen.print_text("text moves no pen", LineEnd::yes);
    EXPECT_EQ(screen.pen(), (Point{70, 80}));
    screen.clear_screen();
    EXPECT_EQ(screen.pen(), centre);
}

TEST_F(ScreenTest, LineWithoutAStartContinuesFromThePreviousLine) {
    screen.plot_point({0, 0}, 15);
    screen.draw_line({100, 0}, 14);
    screen.draw_line({100, 100}, 14);
    const auto lines = log.of("draw_line");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "draw_line 0 0 100 0 14");
    EXPECT_EQ(lines[1], "draw_line 100 0 100 100 14");
    EXPECT_EQ(pixel({50, 0}), 14);
    EXPECT_EQ(pixel({100, 50}), 14);
}

TEST_F(ScreenTest, PlotsInTheCurrentColourOrTheOneGiven) {
    screen.set_color(9);
    screen.plot_point({0, 0});
    EXPECT_EQ(pixel({0, 0}), 9);
    EXPECT_EQ(log.lines.back(), "plot_point 0 0 9");
    screen.plot_point({0, 0}, 4);
    EXPECT_EQ(pixel({0, 0}), 4);
    EXPECT_EQ(screen.color(), 9);
    screen.plot_point({-201, 0}, 4);  // off the surface: nothing, no crash
    EXPECT_EQ(screen.surface().at(0, 240), 0);
}

TEST_F(ScreenTest, ClearScreenKeepsTheColourAndResetsCursorAndPixels) {
    screen.set_color(6);
    screen.locate(10, 10);
    screen.fill_box({-200, 300}, {600, -300}, 7);
    screen.clear_screen();
    EXPECT_EQ(screen.color(), 6);
    EXPECT_EQ(screen.cursor(), (TextCursor{1, 1}));
    EXPECT_EQ(screen.surface(), Surface{});
}

TEST_F(ScreenTest, TextCursorFollowsTheLineEndRule) {
    screen.locate(3, 5);
    screen.print_text("abc", LineEnd::no);
    EXPECT_EQ(screen.cursor(), (TextCursor{3, 8}));
    screen.print_text("", LineEnd::no);
    EXPECT_EQ(screen.cursor(), (TextCursor{3, 8}));
    screen.print_text("è°", LineEnd::yes);  // one cell per character
    EXPECT_EQ(screen.cursor(), (TextCursor{4, 1}));
    EXPECT_EQ(log.of("print_text").back(), "print_text 3 8 \"è°\"");
}

TEST_F(ScreenTest, TextInColourZeroBlanksTheGraphicsUnderItsCells) {
    screen.fill_box({-200, 300}, {600, -300}, 14);
    screen.set_color(0);
    screen.locate(2, 3);
    screen.print_text("Ab", LineEnd::no);
    for (int y = 16; y < 32; ++y) {
        for (int x = 16; x < 32; ++x) EXPECT_EQ(screen.surface().at(x, y), 0) << x << "," << y;
    }
    EXPECT_EQ(screen.surface().at(32, 16), 14);
    EXPECT_EQ(screen.surface().at(16, 32), 14);
}

// What a screen reader is given: each text and number where it starts, as
// written (UTF-8, numbers with their sign and trailing space), in order, with
// the colour of its letters and the clears of the screen before it.
TEST(ScreenText, EveryTextAndNumberReachesTheHostWithItsCellAndColour) {
    struct Recorder : TestHost {
        void text_printed(const PrintedText& text) override {
            texts.push_back(std::to_string(text.row) + "," + std::to_string(text.column) + " " +
                            std::string(text.utf8) + " colour " + std::to_string(text.colour) +
                            " clears " + std::to_string(text.clears));
        }
        std::vector<std::string> texts;
    } host;
    Screen screen(host);
    screen.locate(3, 5);
    screen.print_text("1° criterio", LineEnd::yes);
    screen.set_color(0);
    screen.print_number(-0.5f, NumberEnd::next_zone);
    screen.set_color(14);
    screen.print_number(std::int16_t{12}, NumberEnd::line_end);
    screen.set_screen_mode();
    screen.clear_screen();
    screen.print_text("", LineEnd::no);
    EXPECT_EQ(host.texts, (std::vector<std::string>{"3,5 1° criterio colour 15 clears 0",
                                                    "4,1 -.5  colour 0 clears 0",
                                                    "4,15  12  colour 14 clears 0",
                                                    "1,1  colour 14 clears 2"}));
}

TEST_F(ScreenTest, NumbersMoveToTheNextPrintZone) {
    screen.locate(1, 1);
    screen.print_number(0.6741305f, NumberEnd::next_zone);  // " .6741305 " ends at column 10
    EXPECT_EQ(screen.cursor(), (TextCursor{1, 15}));
    screen.print_number(0.8466449f, NumberEnd::line_end);
    EXPECT_EQ(screen.cursor(), (TextCursor{2, 1}));
    EXPECT_EQ(log.of("print_number")[0], "print_number 1 1 \" .6741305 \"");
    EXPECT_EQ(log.of("print_number")[1], "print_number 1 15 \" .8466449 \"");

    screen.locate(5, 16);
    screen.print_number(std::int16_t{7}, NumberEnd::next_zone);  // " 7 " ends at column 18
    EXPECT_EQ(screen.cursor(), (TextCursor{5, 29}));
    screen.locate(5, 25);
    screen.print_number(std::int16_t{-7}, NumberEnd::next_zone);  // "-7 " leaves it at 28
    EXPECT_EQ(screen.cursor(), (TextCursor{5, 29}));
    screen.locate(5, 26);
    // "-7 " fills 26 to 28: the cursor stands on 29, the start of the next
    // zone, and stays there.
    screen.print_number(std::int16_t{-7}, NumberEnd::next_zone);
    EXPECT_EQ(screen.cursor(), (TextCursor{5, 29}));
    screen.locate(5, 72);
    screen.print_number(std::int16_t{1}, NumberEnd::next_zone);  // past the last zone
    EXPECT_EQ(screen.cursor(), (TextCursor{6, 1}));
}

TEST_F(ScreenTest, CircleOfTheCentreMarkersHasAThreePixelRadius) {
    screen.draw_circle({0, 0}, 3.75f, 10);  // pixel (160, 240)
    EXPECT_EQ(screen.surface().at(163, 240), 10);
    EXPECT_EQ(screen.surface().at(157, 240), 10);
    EXPECT_EQ(screen.surface().at(160, 237), 10);
    EXPECT_EQ(screen.surface().at(160, 243), 10);
    EXPECT_EQ(screen.surface().at(164, 240), 0);
    EXPECT_EQ(log.lines.back(), "draw_circle 0 0 3.75 10");
}

TEST_F(ScreenTest, LineEndingThousandsOfUnitsAwayIsClipped) {
    // An altitude of the orthocentre lesson, nearly horizontal.
    screen.draw_line({8618.97f, 299}, {-8676.63f, -301}, 14);
    int drawn = 0;
    for (const Colour c : screen.surface().pixels()) drawn += c == 14;
    EXPECT_EQ(drawn, 640);  // one pixel in every column
    EXPECT_EQ(pixel({0, 0}), 14);
    // The diagonal through the origin from ends millions of pixels away stays
    // within a pixel of the ideal line in every column it crosses.
    screen.clear_screen();
    screen.draw_line({1e7f, 1e7f}, {-1e7f, -1e7f}, 12);
    for (const float x : {-200.0f, 0.0f, 100.0f, 250.0f}) {
        const PixelPoint ideal = screen.window().to_pixel({x, x});
        int near_ideal = 0;
        for (long y = ideal.y_px - 1; y <= ideal.y_px + 1; ++y) {
            near_ideal += screen.surface().at(int(ideal.x_px), int(y)) == 12;
        }
        EXPECT_EQ(near_ideal, 1) << x;
    }
    // Ends beyond any meaning still draw at most one pixel per column.
    screen.draw_line({3e38f, 1e30f}, {-3e38f, -1e30f}, 13);
    int drawn_far = 0;
    for (const Colour c : screen.surface().pixels()) drawn_far += c == 13;
    EXPECT_LE(drawn_far, 640);
}

TEST_F(ScreenTest, ReadKeyReturnsAtOnceAndReportsExtendedKeys) {
    EXPECT_EQ(screen.read_key(), "");
    host.push_key(KeyDown);
    host.push_key("a");
    const std::string down = screen.read_key();
    ASSERT_EQ(down.size(), 2u);
    EXPECT_EQ(down[0], '\0');
    EXPECT_EQ(down[1], char(80));
    EXPECT_EQ(screen.read_key(), "a");
    EXPECT_EQ(screen.read_key(), "");
    EXPECT_EQ(log.of("read_key"), (std::vector<std::string>{"read_key down", "read_key a"}));
}

TEST_F(ScreenTest, ClockCountsSecondsSinceMidnightInTicks) {
    const float first = screen.clock_seconds();
    const float second = screen.clock_seconds();
    EXPECT_NEAR(first, 8 * 3600, 0.1);
    const double step = double(second) - first;
    EXPECT_TRUE(std::abs(step - 0.05) < 0.003 || std::abs(step - 0.06) < 0.003)
        << first << " " << second;
}

TEST(PauseSeconds, EndsOnTheFirstReadingAtLeastThatFarOn) {
    // From midnight the clock reads 0, .05, .10, .16, .21, .27, .32, .38, .43,
    // .49, .54 (floor(tick * 8640000 / 1573040) hundredths): a pause of d ends
    // on the first tick whose reading lies at least d above 0. At 0.05 the
    // difference equals d exactly, and that already ends the pause.
    struct Case {
        float d;
        long ticks;
    };
    for (const Case c : {Case{0.05f, 1}, Case{0.2f, 4}, Case{0.5f, 10}}) {
        TestHost host({}, 0);
        Screen screen(host);
        screen.pause_seconds(c.d);
        EXPECT_EQ(host.clock_readings, 1 + c.ticks) << c.d;  // t0, then one per tick
    }
}

TEST(PauseSeconds, EndsWhenTheClockFallsBackAtMidnight) {
    // Two ticks before midnight: the clock reads 86399.89, 86399.94, then 0.
    TestHost host({}, TestHost::ticks_per_day - 2);
    Screen screen(host);
    screen.pause_seconds(0.2f);
    EXPECT_LE(host.clock_readings, 8);
}

// The first tick at or after a time of day given in hundredths.
std::int64_t tick_at_hundredths(std::int64_t hundredths) {
    return (hundredths * TestHost::ticks_per_day + 8'639'999) / 8'640'000;
}

// A pause lasts the same whole ticks at any hour: the clock's hundredths are
// counted exactly, where seconds as singles lie up to 1/128 s apart in the
// evening and their difference can fall short of 0.05.
TEST(PauseSeconds, LastsTheSameTicksAtAnyHour) {
    struct Start {
        const char* name;
        std::int64_t hundredths;
    };
    const Start starts[] = {
        {"just after midnight", 5},  {"09:07", 3'282'000},   {"12:00", 4'320'000},
        {"20:20", 7'320'000},        {"across midnight", 8'639'980},
    };
    for (const Start& start : starts) {
        TestHost host({}, tick_at_hundredths(start.hundredths));
        Screen screen(host);
        // 637 pauses of 0.05 s, as the three-sides construction makes: each
        // one tick, its start reading and its end reading.
        for (int i = 0; i < 637; ++i) screen.pause_seconds(0.05f);
        EXPECT_EQ(host.clock_readings, 637 * 2) << start.name;
        const long before = host.clock_readings;
        screen.pause_seconds(0.2f);
        EXPECT_EQ(host.clock_readings - before, 1 + 4) << start.name;
        const long before_long = host.clock_readings;
        screen.pause_seconds(0.5f);
        const long ticks = host.clock_readings - before_long - 1;
        EXPECT_TRUE(ticks == 9 || ticks == 10) << start.name << ": " << ticks;
    }
}

TEST_F(ScreenTest, EndProgramUnwindsWithStatusZero) {
    try {
        screen.end_program();
        FAIL() << "end_program returned";
    } catch (const ProgramExit& exit) {
        EXPECT_EQ(exit.status, 0);
    }
    EXPECT_EQ(log.lines.back(), "end_program");
}

TEST_F(ScreenTest, BeepReachesTheHost) {
    screen.beep();
    EXPECT_EQ(host.beeps, 1);
    EXPECT_EQ(log.lines.back(), "beep");
}

}  // namespace
}  // namespace veludra
