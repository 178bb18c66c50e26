/*
 * These tests cover a store of screen pictures, each filed under the number of keys read when it
 * was taken, and the object that joins that store to a Screen at every key poll. A run can begin
 * from a kept picture, which reaches the screen when the poll count gets to that moment. While the
 * screen is drawing, polls can also add new pictures to the store. Dropping keys drops the later
 * pictures.
 */
#include "session/kept_moments.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "screen/host.h"
#include "screen/screen.h"

namespace veludra {
namespace {

using Keys = std::vector<std::string>;
constexpr std::size_t every = KeptMoments::snapshot_every;

class Unseen final : public Host {
public:
    void show(const Surface&) override {}
    std::string take_key() override { return ""; }
    std::int32_t clock_hundredths() override { return 0; }
    void beep() override {}
};

class RunMomentsTest : public ::testing::Test {
protected:
    RunMomentsTest() { picture.set(3, 4, Colour(12)); }
    // Members are built in the order declared, so host stands before the screen that is given it.
    Unseen host;
    Screen screen{host};
    KeptMoments kept;
    Surface picture;
};

TEST_F(RunMomentsTest, ARunStartedFromAMomentDrawsNothingUntilItsPollThenHasItsPicture) {
    kept.keep(every, picture);
    RunMoments run(kept, screen);
    run.start_from(*kept.latest_passed_by(Keys(every + 3, "x")));
    EXPECT_FALSE(screen.drawing());
    // One key short of the moment the screen stays silent; the picture arrives with the poll at
    // exactly its count.
    run.at_key_poll(every - 1, &screen.surface());
    EXPECT_FALSE(screen.drawing());
    run.at_key_poll(every, &screen.surface());
    EXPECT_TRUE(screen.drawing());
    EXPECT_EQ(screen.surface(), picture);
}

TEST_F(RunMomentsTest, KeepsOnlyWhatIsShownWhileTheScreenDraws) {
    RunMoments run(kept, screen);
    // Not drawing: the surface is not the moment's screen.
    screen.draw_from_clear(std::numeric_limits<std::int64_t>::max());
    run.at_key_poll(every, &picture);
    EXPECT_TRUE(kept.wants(every));

    Screen drawing(host);
    RunMoments drawn(kept, drawing);
    // Nothing shown yet, then a second poll of the same moment: neither keeps.
    drawn.at_key_poll(every, nullptr);
    // The first poll at this count had no surface, and this repeat does not make up for it, so the
    // next picture comes at twice the interval.
    drawn.at_key_poll(every, &picture);
    EXPECT_TRUE(kept.wants(every));
    drawn.at_key_poll(2 * every, &picture);
    const KeptMoment* moment = kept.latest_passed_by(Keys(2 * every, "x"));
    ASSERT_NE(moment, nullptr);
    EXPECT_EQ(moment->keys_read, 2 * every);
    EXPECT_EQ(*moment->surface, picture);
}

TEST(KeptMoments, ForgetsTheMomentsAfterTheKeysThatRemain) {
    KeptMoments kept;
    const Surface picture;
    kept.keep(every, picture);
    kept.keep(2 * every, picture);
    // One key too few remain for the second moment, so only the first survives. A moment exactly
    // at the remaining count is kept, as the next call shows.
    kept.forget_after(2 * every - 1);
    EXPECT_EQ(kept.latest_passed_by(Keys(3 * every, "x"))->keys_read, every);
    kept.forget_after(every);
    EXPECT_EQ(kept.latest_passed_by(Keys(3 * every, "x"))->keys_read, every);
    kept.forget_after(0);
    EXPECT_EQ(kept.latest_passed_by(Keys(3 * every, "x")), nullptr);
}

}  // namespace
}  // namespace veludra
