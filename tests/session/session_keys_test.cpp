/*
 * Drives SessionKeys by hand, with no window or lesson running, and checks its key history, the
 * calls it makes to a journal and the pictures it keeps for replays. Keys enter through read,
 * step_back moves the latest to a forward list, and step_forward hands one out again. A key handed
 * out joins the session only once it is read, so each test's order of calls matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/keyboard.h"
#include "session/steering.h"

namespace veludra {
namespace {

using Keys = std::vector<std::string>;

// Puts all three kinds of call into one list, so a test can compare their order as well as their
// content.
class Journal final : public SessionJournal {
public:
    void key_read(const std::string& key, double waited_s) override {
        // The wait is cut to whole milliseconds: 1.5 s for "x" gives "x@1500".
        entries.push_back(key + "@" + std::to_string(int(waited_s * 1000)));
    }
    void stepped_back() override { entries.push_back("back"); }
    void marked() override { entries.push_back("mark"); }
    std::vector<std::string> entries;
};

TEST(SessionKeys, StepBackAndForwardMoveKeysBetweenTheSessionAndTheForwardList) {
    SessionKeys session({"a", "b"});
    session.read("c", 0);
    EXPECT_EQ(session.keys(), (Keys{"a", "b", "c"}));
    ASSERT_TRUE(session.step_back());
    ASSERT_TRUE(session.step_back());
    EXPECT_EQ(session.keys(), (Keys{"a"}));
    EXPECT_EQ(session.forward_keys(), 2u);
    EXPECT_EQ(session.step_forward(), "b");
    // Pressed again but not read yet: a step back puts it back first.
    ASSERT_TRUE(session.step_back());
    EXPECT_EQ(session.keys(), Keys{});
    // The unread "b" and the undone "a" join "c", which was still waiting.
    EXPECT_EQ(session.forward_keys(), 3u);
    EXPECT_FALSE(session.step_back());
    EXPECT_EQ(session.step_forward(), "a");
    session.read("a", 0);
    EXPECT_EQ(session.step_forward(), "b");
    session.read("b", 0);
    EXPECT_EQ(session.forward_keys(), 1u);
    // Another key than the one pressed forgets the rest.
    session.read("z", 0);
    EXPECT_EQ(session.forward_keys(), 0u);
    EXPECT_EQ(session.step_forward(), std::nullopt);
    EXPECT_EQ(session.keys(), (Keys{"a", "b", "z"}));
}

TEST(SessionKeys, TellsTheJournalOfKeysStepsBackAndMarks) {
    SessionKeys session;
    Journal journal;
    session.set_journal(&journal);
    session.read("x", 1.5);
    session.mark();
    session.read(back_to_menu_entry, 0);
    session.step_back();
    // This session has no keys and no journal, so the refusal adds nothing to the entries compared
    // below.
    EXPECT_FALSE(SessionKeys().step_back());
    EXPECT_EQ(journal.entries, (Keys{"x@1500", "mark", back_to_menu_entry + "@0", "back"}));
}

TEST(SessionKeys, KeepsTheLatestMomentsEveryFewKeysAndDropsThoseAStepBackUndoes) {
    constexpr std::size_t every = SessionKeys::snapshot_every;
    SessionKeys session;
    Surface picture;
    EXPECT_FALSE(session.wants_snapshot(0));
    EXPECT_FALSE(session.wants_snapshot(every - 1));
    // Two more than are kept, so the pictures at every and 2 * every keys drop out.
    for (std::size_t n = 1; n <= SessionKeys::kept_snapshots + 2; ++n) {
        picture.set(int(n), 0, Colour(n));
        ASSERT_TRUE(session.wants_snapshot(n * every));
        session.keep_snapshot(n * every, picture);
        EXPECT_FALSE(session.wants_snapshot(n * every));
    }
    const std::size_t last = (SessionKeys::kept_snapshots + 2) * every;
    Keys replay(last + 3, "x");
    const SessionKeys::Snapshot* latest = session.snapshot_for(replay);
    ASSERT_NE(latest, nullptr);
    EXPECT_EQ(latest->keys_read, last);
    EXPECT_EQ(latest->surface->at(int(SessionKeys::kept_snapshots + 2), 0), SessionKeys::kept_snapshots + 2);
    // One that is not passed, or is followed by leaving a lesson, is skipped.
    replay.resize(last - 1);
    EXPECT_EQ(session.snapshot_for(replay)->keys_read, last - every);
    // Index last - every holds the key right after that snapshot, so the search falls back one
    // more.
    replay[last - every] = back_to_menu_entry;
    EXPECT_EQ(session.snapshot_for(replay)->keys_read, last - 2 * every);
    // Only the last few are kept.
    replay.resize(2 * every + 1);
    EXPECT_EQ(session.snapshot_for(replay), nullptr);

    SessionKeys stepping(Keys(every, "x"));
    stepping.keep_snapshot(every, picture);
    ASSERT_NE(stepping.snapshot_for(stepping.keys()), nullptr);
    stepping.step_back();
    // The replay is long enough to pass the snapshot, so null here means that the step back
    // dropped it.
    EXPECT_EQ(stepping.snapshot_for(Keys(every, "x")), nullptr);
    EXPECT_TRUE(stepping.wants_snapshot(every));
}

}  // namespace
}  // namespace veludra
