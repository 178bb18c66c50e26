/*
 * Checks how a scripted run stops: using up the keys leaves the program still running, esc at the
 * menu ends it with end_program as the last trace entry, and a token that is not a key throws.
 */
#include "support/scenario.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace veludra::testing {
namespace {

TEST(Scenario, KeysRunningOutIsNotAnEnd) {
    const ScenarioResult result = run_scenario("down up");
    EXPECT_FALSE(result.program_ended);
    EXPECT_FALSE(result.trace.empty());
    EXPECT_NE(result.trace.back(), "end_program");
}

TEST(Scenario, EscAtTheMenuEndsTheProgram) {
    const ScenarioResult result = run_scenario("esc");
    EXPECT_TRUE(result.program_ended);
    // Leaves the test on an empty trace, since back() on an empty vector is undefined.
    ASSERT_FALSE(result.trace.empty());
    EXPECT_EQ(result.trace.back(), "end_program");
    // The menu clears the screen before it ends.
    EXPECT_EQ(result.surface, Surface{});
}

TEST(Scenario, KeysAfterTheEndAreLeftUnread) {
    const ScenarioResult result = run_scenario("esc down down");
    EXPECT_TRUE(result.program_ended);
    EXPECT_EQ(result.trace.back(), "end_program");
}

TEST(Scenario, UnknownTokenIsRefusedBeforeTheRun) {
    EXPECT_THROW(run_scenario("down sideways"), std::invalid_argument);
}

}  // namespace
}  // namespace veludra::testing
