#include "formats/indexed_image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "formats/png_writer.h"
#include "support/png_test_support.h"

namespace veludra {
namespace {

using testing::asymmetric_surface;

TEST(ScaledImage, EveryScreenPixelBecomesASquareOfScaleSide) {
    const Surface surface = asymmetric_surface();
    for (const int scale : {1, 2, 3, 8}) {
        SCOPED_TRACE(scale);
        const IndexedImage image = render_image(surface, {scale, RoomPalette::standard});
        ASSERT_EQ(image.width, 640 * scale);
        ASSERT_EQ(image.height, 480 * scale);
        int mismatches = 0;
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                if (image.at(x, y) != surface.at(x / scale, y / scale) && ++mismatches <= 5) {
                    ADD_FAILURE() << "output pixel " << x << ", " << y;
                }
            }
        }
    }
}

TEST(ScaledImage, ABoxStartsAtItsTopLeftAndIsClipped) {
    const Surface surface = asymmetric_surface();
    const IndexedImage box = render_image(surface, {98, 199, 103, 202}, {3, RoomPalette::standard});
    ASSERT_EQ(box.width, 15);
    ASSERT_EQ(box.height, 9);
    EXPECT_EQ(box.at(5, 3), 0);   // (99, 200)
    EXPECT_EQ(box.at(6, 3), 0);   // (100, 200): colour 0
    EXPECT_EQ(box.at(9, 5), 1);   // (101, 200)
    EXPECT_EQ(box.at(14, 5), 2);  // (102, 200)
    EXPECT_EQ(box.at(14, 6), 0);  // (102, 201)

    const IndexedImage corner = render_image(surface, {636, 476, 700, 500}, {2, RoomPalette::standard});
    ASSERT_EQ(corner.width, 8);
    ASSERT_EQ(corner.height, 8);
    EXPECT_EQ(corner.at(7, 7), 15);
    EXPECT_EQ(corner.at(5, 5), 14);  // (638, 478)
    EXPECT_EQ(corner.at(3, 3), 0);   // (637, 477)
    EXPECT_TRUE(render_image(surface, {700, 0, 800, 10}, {2, RoomPalette::standard}).pixels.empty());
}

double luminance(std::uint32_t rgb) {
    const auto channel = [](std::uint32_t value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(rgb >> 16 & 255) + 0.7152 * channel(rgb >> 8 & 255) + 0.0722 * channel(rgb & 255);
}

TEST(PaperPalette, WhitePageBlackForWhiteAndEveryColourReadableOnWhite) {
    const PaletteRgb& paper = palette_rgb_of(RoomPalette::paper);
    EXPECT_EQ(paper[0], 0xFFFFFFu);
    EXPECT_EQ(paper[15], 0x000000u);
    EXPECT_EQ(std::set<std::uint32_t>(paper.begin(), paper.end()).size(), 16u) << "two colours alike";
    for (int i = 1; i < 16; ++i) {
        // WCAG's contrast ratio against white; 4.5 is its figure for small text.
        const double contrast = 1.05 / (luminance(paper[std::size_t(i)]) + 0.05);
        EXPECT_GE(contrast, 4.5) << "colour " << i;
    }
    EXPECT_EQ(&palette_rgb_of(RoomPalette::standard), &palette_rgb);
}

// A vertical line, a horizontal line and a dot of one pixel, a line two
// pixels wide, and a thin line against another colour.
Surface lines_surface() {
    Surface surface;
    for (int y = 10; y < 20; ++y) surface.set(10, y, 4);      // vertical, thin across
    for (int x = 30; x < 40; ++x) surface.set(x, 10, 2);      // horizontal, thin down
    surface.set(50, 50, 9);                                     // a dot: both
    for (int y = 10; y < 20; ++y) {                             // two wide: not thin
        surface.set(60, y, 5);
        surface.set(61, y, 5);
    }
    for (int y = 30; y < 40; ++y) {                             // thin, but its right
        surface.set(70, y, 14);                                 // neighbour is colour 3
        surface.set(72, y, 3);
    }
    return surface;
}

TEST(PaperThinLines, GainAnOutputPixelOnTheirRightAndBelowFromScaleTwo) {
    const Surface surface = lines_surface();
    const IndexedImage image = render_image(surface, {3, RoomPalette::paper});
    // The vertical line covers output columns 30..32 and inks column 33, the
    // first of its right neighbour's block, not 34.
    EXPECT_EQ(image.at(32, 45), 4);
    EXPECT_EQ(image.at(33, 45), 4);
    EXPECT_EQ(image.at(34, 45), 0);
    EXPECT_EQ(image.at(29, 45), 0);
    // The horizontal line covers rows 30..32 and inks row 33.
    EXPECT_EQ(image.at(100, 33), 2);
    EXPECT_EQ(image.at(100, 34), 0);
    EXPECT_EQ(image.at(100, 29), 0);
    // The dot inks both, but not the corner between them.
    EXPECT_EQ(image.at(153, 150), 9);
    EXPECT_EQ(image.at(150, 153), 9);
    EXPECT_EQ(image.at(153, 153), 0);
    // A line two pixels wide stays as it is.
    EXPECT_EQ(image.at(185, 45), 5);
    EXPECT_EQ(image.at(186, 45), 0);
    // Only background is inked: colour 71 is background, 72 keeps colour 3.
    EXPECT_EQ(image.at(213, 100), 14);
    EXPECT_EQ(image.at(214, 100), 0);
    EXPECT_EQ(image.at(216, 100), 3);
    // Every ink pixel lies where the plain scaling has ink or next to it.
    const IndexedImage plain = render_image(surface, {3, RoomPalette::standard});
    int added = 0;
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        if (image.pixels[i] != plain.pixels[i]) {
            ASSERT_EQ(plain.pixels[i], 0);
            ++added;
        }
    }
    // Three output pixels for each of ten pixels of the four thin lines (the
    // vertical one, the horizontal one, the yellow one and the cyan one
    // beside it, thin too), and three on each side of the dot.
    EXPECT_EQ(added, 4 * 30 + 2 * 3);
}

TEST(PaperThinLines, StayAsTheyAreAtScaleOneAndOnTheScreensColours) {
    const Surface surface = lines_surface();
    const IndexedImage paper = render_image(surface, {1, RoomPalette::paper});
    const IndexedImage screen = render_image(surface, {1, RoomPalette::standard});
    EXPECT_EQ(paper.pixels, screen.pixels);
    const IndexedImage screen3 = render_image(surface, {3, RoomPalette::standard});
    EXPECT_EQ(screen3.at(33, 45), 0);
}

// A GIF frame renders only the affected box of what changed: it must equal
// the same part of a full render of the new screen, whatever changed.
TEST(PaperThinLines, AffectedBoxHoldsEveryOutputPixelThatAChangeCanMove) {
    const ImageStyle style{2, RoomPalette::paper};
    const PixelBox changes[] = {{10, 12, 11, 13}, {9, 10, 10, 11}, {30, 9, 35, 11}, {49, 49, 52, 52},
                                {62, 15, 63, 16}, {71, 30, 72, 40}, {0, 0, 640, 480}, {638, 478, 640, 480}};
    for (const PixelBox& change : changes) {
        SCOPED_TRACE(::testing::Message() << change.left << "," << change.top);
        for (const Colour colour : {Colour(0), Colour(7)}) {
            Surface after = lines_surface();
            for (int y = change.top; y < change.bottom; ++y) {
                for (int x = change.left; x < change.right; ++x) after.set(x, y, colour);
            }
            IndexedImage patched = render_image(lines_surface(), style);
            const PixelBox box = affected_box(change, style);
            const IndexedImage part = render_image(after, box, style);
            for (int y = 0; y < part.height; ++y) {
                for (int x = 0; x < part.width; ++x) {
                    patched.pixels[std::size_t(box.top * 2 + y) * std::size_t(patched.width) +
                                   std::size_t(box.left * 2 + x)] = part.at(x, y);
                }
            }
            EXPECT_EQ(patched.pixels, render_image(after, style).pixels);
        }
    }
}

TEST(ScaledPng, HasTheSizeAndPaletteOfItsStyle) {
    const Surface surface = asymmetric_surface();
    const auto decoded = testing::decode_png(encode_png(surface, {3, RoomPalette::paper}));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->width, 1920u);
    EXPECT_EQ(decoded->height, 1440u);
    const PaletteRgb& paper_rgb = palette_rgb_of(RoomPalette::paper);
    EXPECT_EQ(decoded->palette, std::vector<std::uint32_t>(paper_rgb.begin(), paper_rgb.end()));
    ASSERT_EQ(decoded->pixels.size(), std::size_t(1920 * 1440));
    EXPECT_EQ(decoded->pixels[std::size_t(1439) * 1920 + 1919], 15);
    EXPECT_EQ(decoded->pixels[std::size_t(600) * 1920 + 303], 1);  // (101, 200)
}

}  // namespace
}  // namespace veludra
