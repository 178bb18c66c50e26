/*
 * Checks parabola_y at six x values, among them its zeros at 0 and 750.
 */
#include "shell/parabola.h"

#include <gtest/gtest.h>

namespace veludra {
namespace {

TEST(Parabola, PassesThroughItsThreePointsAndTheLessonsApexes) {
    struct Case {
        float x, y;
    };
    for (const Case c : {Case{0, 0}, {150, 168}, {225, 220.5f}, {375, 262.5f}, {750, 0},
                         {585, 180.18f}}) {
        // Compared exactly, without tolerance: 585 must give the very float 180.18f.
        EXPECT_EQ(parabola_y(c.x), c.y) << c.x;
    }
}

}  // namespace
}  // namespace veludra
