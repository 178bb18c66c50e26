#include "hosts/interactive/square_wave.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace veludra {
namespace {

int sign_changes(const std::vector<std::int16_t>& samples) {
    int changes = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) changes += (samples[i] > 0) != (samples[i - 1] > 0);
    return changes;
}

TEST(SquareWave, AlternatesHalfPeriodsStartingHigh) {
    // 1000 Hz at 8000 samples a second: four samples up, four down.
    const std::vector<std::int16_t> wave = square_wave({8000, 1000, 2, 100});
    const std::vector<std::int16_t> expected{100, 100, 100, 100, -100, -100, -100, -100,
                                             100, 100, 100, 100, -100, -100, -100, -100};
    EXPECT_EQ(wave, expected);
}

TEST(SquareWave, HalfPeriodsThatAreNotWholeSamplesRoundDown) {
    // 3000 Hz at 8000: half periods end at 1.33, 2.67, 4, 5.33, 6.67, 8.
    const std::vector<std::int16_t> wave = square_wave({8000, 3000, 1, 7});
    const std::vector<std::int16_t> expected{7, 7, -7, 7, -7, -7, 7, -7};
    EXPECT_EQ(wave, expected);
}

TEST(SquareWave, TheBeepIsAQuarterSecondAt800Hz) {
    const Tone beep;
    const std::vector<std::int16_t> wave = square_wave(beep);
    ASSERT_EQ(wave.size(), 11025u);  // a quarter of 44100
    for (const std::int16_t sample : wave) ASSERT_EQ(std::abs(sample), beep.amplitude);
    EXPECT_GT(wave.front(), 0);
    // 200 periods in a quarter second: 400 half periods, 399 changes.
    EXPECT_EQ(sign_changes(wave), 399);
}

TEST(SquareWave, NoDurationGivesNoSamples) {
    EXPECT_TRUE(square_wave({44100, 800, 0, 6000}).empty());
}

}  // namespace
}  // namespace veludra
