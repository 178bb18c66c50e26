/*
 * A KeyReplay is walked through a list in which ordinary keys come out of take(), while
 * back_to_menu_entry makes leave_lesson_if_asked() throw BackToMenu and is used up by doing so.
 */
#include "session/key_replay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/host.h"
#include "session/keyboard.h"

namespace veludra {
namespace {

TEST(KeyReplay, PlaysTheKeysInOrderAndLeavesALessonWhereItWasLeft) {
    const KeyList keys{"a", back_to_menu_entry, "b"};
    KeyReplay replay(keys);
    VirtualClock clock;
    EXPECT_EQ(replay.left(), 3u);
    // An ordinary key next: nothing is left.
    EXPECT_NO_THROW(replay.leave_lesson_if_asked(clock));
    EXPECT_EQ(replay.take(), "a");
    EXPECT_THROW(replay.leave_lesson_if_asked(clock), BackToMenu);
    // The leave is an entry of the keys, taken once.
    EXPECT_EQ(replay.taken(), 2u);
    EXPECT_NO_THROW(replay.leave_lesson_if_asked(clock));
    EXPECT_EQ(replay.take(), "b");
    EXPECT_TRUE(replay.used_up());
    EXPECT_EQ(replay.left(), 0u);
    EXPECT_NO_THROW(replay.leave_lesson_if_asked(clock));
}

TEST(KeyReplay, LeavingALessonCountsAsAKeyPollForTheRunawayGuard) {
    const KeyList keys{back_to_menu_entry};
    KeyReplay replay(keys);
    VirtualClock clock;
    // These readings bring the clock to runaway_ticks. The reading after the leave passes because
    // the leave has counted as a key poll, even though it ended in an exception.
    for (std::int64_t i = 0; i < runaway_ticks; ++i) clock.count_reading();
    EXPECT_THROW(replay.leave_lesson_if_asked(clock), BackToMenu);
    EXPECT_NO_THROW(clock.count_reading());
}

}  // namespace
}  // namespace veludra
