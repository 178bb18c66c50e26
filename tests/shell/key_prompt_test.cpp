/*
 * Runs wait_any_key against a headless host and checks the key it returns, the trace it leaves and
 * the pixels, colour and cursor afterwards. The trace shows the order of work: the marker is
 * drawn, the keyboard is polled, and once a key arrives the marker's cell is blanked.
 */
#include "shell/key_prompt.h"

#include <gtest/gtest.h>

#include "screen/keys.h"
#include "support/test_host.h"

namespace veludra {
namespace {

using testing::TestHost;
using testing::TraceLog;

class KeyPrompt : public ::testing::Test {
protected:
    KeyPrompt() : screen(host, &log) {
        screen.set_screen_mode();
        // Drops the set-up's own trace lines, so a test can compare the whole log with what
        // wait_any_key writes.
        log.lines.clear();
    }

    // The marker's cell: row 30, column 56.
    bool marker_cell_blank() const {
        // Cells are 8 by 16 pixels and count from 1, so this covers rows 464 to 479 and columns
        // 440 to 447.
        for (int y = 29 * 16; y < 30 * 16; ++y) {
            for (int x = 55 * 8; x < 56 * 8; ++x) {
                if (screen.surface().at(x, y) != 0) return false;
            }
        }
        return true;
    }

    // The screen is built from the host and the log, so both must be declared before it.
    TestHost host;
    TraceLog log;
    Screen screen;
};

TEST_F(KeyPrompt, ReturnsAWaitingKeyAfterShowingTheMarkerOnceInWhite) {
    host.push_key("q");
    EXPECT_EQ(wait_any_key(screen), "q");
    const std::vector<std::string> expected{
        "locate 30 56", "set_color 15", "print_text 30 56 \"■\"", "read_key q",
        "locate 30 56", "set_color 0",  "print_text 30 56 \" \"",
    };
    EXPECT_EQ(log.lines, expected);
    EXPECT_TRUE(marker_cell_blank());
}

TEST_F(KeyPrompt, BlinksWhiteAndBlackUntilAKeyArrives) {
    // No key for three polls, then cursor up.
    struct DelayedKeys : TestHost {
        int polls = 0;
        std::string take_key() override { return ++polls < 4 ? "" : KeyUp; }
    } delayed;
    Screen screen_with_delay(delayed, &log);
    EXPECT_EQ(wait_any_key(screen_with_delay), KeyUp);
    // Four polls follow the colours 15, 0, 15 and 0; the last 0 is the closing blank, written even
    // though the marker was already black.
    EXPECT_EQ(log.of("set_color"),
              (std::vector<std::string>{"set_color 15", "set_color 0", "set_color 15",
                                        "set_color 0", "set_color 0"}));
}

TEST_F(KeyPrompt, LeavesColourZeroTheCursorAfterTheMarkerAndNothingElseChanged) {
    screen.set_color(15);
    screen.locate(30, 40);
    screen.print_text("batti un tasto     (ESC per terminare)", LineEnd::no);
    // The prompt's words end at column 53 and its five blanks fill 54 to 58, so the marker at 56
    // covers no letter and blanking it restores the same pixels.
    const Surface before = screen.surface();
    host.push_key(extended_key(59));  // F1 comes back as two characters
    EXPECT_EQ(wait_any_key(screen), extended_key(59));
    EXPECT_EQ(screen.color(), 0);
    EXPECT_EQ(screen.cursor(), (TextCursor{30, 57}));
    EXPECT_EQ(screen.surface(), before);  // the marker sat on a blank of the prompt

    // Printing now without set_color writes black cells.
    screen.locate(30, 40);
    screen.print_text("b", LineEnd::no);
    for (int y = 29 * 16; y < 30 * 16; ++y) {
        for (int x = 39 * 8; x < 40 * 8; ++x) EXPECT_EQ(screen.surface().at(x, y), 0);
    }
}

}  // namespace
}  // namespace veludra
