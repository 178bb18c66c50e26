#include "hosts/interactive/key_polls.h"

#include <gtest/gtest.h>

namespace veludra {
namespace {

// The menu polls and polls with nothing drawn: from its second empty poll on
// it may wait for ever. The key prompt redraws its marker between polls, and
// a pause reads the clock: those keep their time limit.
TEST(KeyPolls, OnlyAPollAfterAnEmptyOneWithNothingBetweenWaitsWithoutLimit) {
    KeyPolls polls;
    EXPECT_FALSE(polls.may_wait_without_limit());
    polls.polled(false);
    EXPECT_TRUE(polls.may_wait_without_limit());

    polls.drawn();
    EXPECT_FALSE(polls.may_wait_without_limit());
    polls.polled(false);
    polls.clock_read();
    EXPECT_FALSE(polls.may_wait_without_limit());
    polls.polled(false);
    polls.polled(true);
    EXPECT_FALSE(polls.may_wait_without_limit());
}

}  // namespace
}  // namespace veludra
