/*
 * Checks text drawing, the button bar's layout and hit test, and the strip of notices by a
 * picture. Drawing goes through target() into a Buffer in memory, and at() reads single pixels
 * back. The layout checks need no pixels and compare only the returned rectangles. Each test
 * builds its own data, so their order does not matter.
 */
#include "hosts/common/overlay.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace veludra {
namespace {

// A 0xRRGGBB buffer to draw into.
struct Buffer {
    PixelSize size;
    std::vector<std::uint32_t> pixels;
    // Every pixel starts as 0x123456, a colour no test draws with, so a pixel still holding it was
    // not touched.
    explicit Buffer(PixelSize s) : size(s), pixels(std::size_t(s.width * s.height), 0x123456) {}
    PixelTarget target() {
        return {reinterpret_cast<unsigned char*>(pixels.data()), size.width * 4, size, PixelFormat{}};
    }
    std::uint32_t at(int x, int y) const { return pixels[std::size_t(y * size.width + x)]; }
};

TEST(Overlay, TextIsTheFontsGlyphsEnlargedAndClipped) {
    Buffer buffer({20, 40});
    // 'I' in the 8 x 16 font has ink in its middle columns; drawn twice its
    // size from x -4 the left half of the glyph falls outside and is dropped.
    draw_text(buffer.target(), -4, 0, "I", 2, 0xFFFFFF);
    int inked = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 20; ++x) inked += buffer.at(x, y) == 0xFFFFFF;
    }
    EXPECT_GT(inked, 0);
    EXPECT_EQ(inked % 2, 0);  // whole 2 x 2 dots, cut only at x = 0
    // The glyph is 16 rows high, doubled to 32, so rows 32 to 39 must keep the background.
    for (int y = 32; y < 40; ++y) EXPECT_EQ(buffer.at(5, y), 0x123456u);
    // Width counts characters, not bytes: these five take eight bytes in UTF-8, and each is 8 x 2
    // = 16 pixels wide.
    EXPECT_EQ(text_width_px("▲ Giù", 2), 5 * 16);
}

TEST(Overlay, TheBarsButtonsAreFingerSizedAndSitBelowThePictureWhenThereIsRoom) {
    const std::vector<BarButton> buttons{BarButton::up, BarButton::down, BarButton::start, BarButton::quit,
                                         BarButton::palette, BarButton::fullscreen};
    struct Case {
        PixelSize area;
        PixelRect picture;
        bool below;
    };
    const Case cases[] = {
        {{640, 480}, {0, 0, 640, 480}, false},
        {{1024, 768}, {0, 0, 1024, 768}, false},
        {{1920, 1080}, {240, 60, 1440, 960}, false},  // 60 px is too little
        {{1280, 1080}, {0, 60, 1280, 960}, false},
        {{1280, 1200}, {0, 0, 1280, 960}, true},
    };
    for (const Case& c : cases) {
        const BarLayout layout = lay_out_bar(c.area, c.picture, buttons);
        ASSERT_EQ(layout.buttons.size(), buttons.size());
        EXPECT_EQ(layout.bar.y + layout.bar.height <= c.area.height, true);
        // Equality checks both ways: where below is false, the bar must start above the picture's
        // bottom edge.
        EXPECT_EQ(layout.bar.y >= c.picture.y + c.picture.height, c.below) << c.area.width << "x" << c.area.height;
        int right = 0;
        for (const PixelRect& b : layout.buttons) {
            EXPECT_GE(b.width, min_target_px);
            EXPECT_GE(b.height, min_target_px);
            // Starting from 0, this keeps the buttons inside the left edge, in order and without
            // overlap.
            EXPECT_GE(b.x, right);
            right = b.x + b.width;
        }
        EXPECT_LE(right, c.area.width);
        const PixelRect& third = layout.buttons[2];
        EXPECT_EQ(button_at(layout, third.x, third.y + third.height - 1), 2u);
        // The button count means no hit, so there must be a gap left of the third button.
        EXPECT_EQ(button_at(layout, third.x - 1, third.y), buttons.size());
    }
}

TEST(Overlay, NoticesGoAboveThePictureWhenTheLetterboxHasRoomElseOverItsTop) {
    EXPECT_EQ(notices_rect({1024, 768}, {0, 0, 1024, 768}, 0), PixelRect{});
    const PixelRect over = notices_rect({1024, 768}, {0, 0, 1024, 768}, 2);
    EXPECT_EQ(over.y, 0);
    EXPECT_EQ(over.height, 2 * (16 + 16));
    const PixelRect above = notices_rect({1280, 1200}, {0, 120, 1280, 960}, 1);
    EXPECT_EQ(above.y + above.height, 120);
    Buffer buffer({640, 480});
    const std::vector<std::string> lines{"In pausa"};
    draw_notices(buffer.target(), buffer.size, {0, 0, 640, 480}, lines);
    EXPECT_EQ(buffer.at(320, 0), 0x0000AAu);
    // One line of notices is 16 + 16 = 32 pixels high, so row 40 lies below the strip.
    EXPECT_EQ(buffer.at(320, 40), 0x123456u);
}

}  // namespace
}  // namespace veludra
