/*
 * The three room palettes are checked as tables of sixteen RGB colours. Contrast is tested first
 * on known values, and then serves with a plain RGB distance to measure the projector palette
 * against black and against itself. The last test covers lookup by name, the cycle through the
 * palettes and the ends of the paper one.
 */
#include "session/room_palette.h"

#include <gtest/gtest.h>

#include <cmath>

#include "screen/surface.h"

namespace veludra {
namespace {

// Each channel is converted to double before subtracting, as unsigned values would wrap below
// zero. For example, 0xAA0000 and 0xAA5500 differ only in green, by 85, so their distance is 85.
double rgb_distance(std::uint32_t a, std::uint32_t b) {
    double sum = 0;
    for (const int shift : {16, 8, 0}) {
        const double d = double(a >> shift & 255) - double(b >> shift & 255);
        sum += d * d;
    }
    return std::sqrt(sum);
}

TEST(RoomPalette, ContrastIsWcagsRatio) {
    // The ratio is (lighter + 0.05) / (darker + 0.05), so white on black gives 1.05 / 0.05 = 21,
    // whichever comes first.
    EXPECT_DOUBLE_EQ(contrast_ratio(0xFFFFFF, 0x000000), 21.0);
    EXPECT_DOUBLE_EQ(contrast_ratio(0x000000, 0xFFFFFF), 21.0);
    EXPECT_DOUBLE_EQ(contrast_ratio(0x777777, 0x777777), 1.0);
    // The standard dark blue, all but invisible on black: 0.0722 * 0.402 luminance.
    EXPECT_NEAR(contrast_ratio(0x0000AA, 0x000000), 1.58, 0.01);
}

TEST(RoomPalette, TheProjectorsColoursAllShowOnBlackAndStayApart) {
    const PaletteRgb& projector = palette_rgb_of(RoomPalette::projector);
    EXPECT_EQ(projector[0], 0x000000u);
    // Black is skipped as i because its contrast with itself is 1, but j starts at 0 so that each
    // colour is also kept apart from it.
    for (std::size_t i = 1; i < 16; ++i) {
        EXPECT_GE(contrast_ratio(projector[i], 0x000000), 3.0) << "colour " << i;
        for (std::size_t j = 0; j < i; ++j) {
            // No closer than the standard palette's closest two (red and brown, 85) by much.
            EXPECT_GE(rgb_distance(projector[i], projector[j]), 75.0) << "colours " << j << " and " << i;
        }
    }
    // The dark colours are the ones that were below 3 : 1 and are lifted.
    for (const std::size_t dark : {1u, 4u, 8u}) {
        EXPECT_LT(contrast_ratio(palette_rgb[dark], 0), 3.0);
        EXPECT_GT(contrast_ratio(projector[dark], 0), contrast_ratio(palette_rgb[dark], 0));
    }
}

TEST(RoomPalette, NamesAndTheBarsTurnGoRoundAllThree) {
    EXPECT_EQ(room_palette_named("standard"), RoomPalette::standard);
    EXPECT_EQ(room_palette_named("projector"), RoomPalette::projector);
    EXPECT_EQ(room_palette_named("paper"), RoomPalette::paper);
    // Names match only in their exact case, and an unknown name gives no palette instead of a
    // default.
    EXPECT_EQ(room_palette_named("Paper"), std::nullopt);
    EXPECT_EQ(room_palette_named(""), std::nullopt);
    EXPECT_EQ(next_room_palette(RoomPalette::standard), RoomPalette::projector);
    EXPECT_EQ(next_room_palette(RoomPalette::projector), RoomPalette::paper);
    EXPECT_EQ(next_room_palette(RoomPalette::paper), RoomPalette::standard);
    EXPECT_EQ(palette_rgb_of(RoomPalette::standard), palette_rgb);
    EXPECT_EQ(palette_rgb_of(RoomPalette::paper)[0], 0xFFFFFFu);
    EXPECT_EQ(palette_rgb_of(RoomPalette::paper)[15], 0x000000u);
}

}  // namespace
}  // namespace veludra
