#include "hosts/window/overlay.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace veludra {
namespace {

// A 0xRRGGBB buffer to draw into.
struct Buffer {
    PixelSize size;
    std::vector<std::uint32_t> pixels;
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
    for (int y = 32; y < 40; ++y) EXPECT_EQ(buffer.at(5, y), 0x123456u);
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
        EXPECT_EQ(layout.bar.y >= c.picture.y + c.picture.height, c.below) << c.area.width << "x" << c.area.height;
        int right = 0;
        for (const PixelRect& b : layout.buttons) {
            EXPECT_GE(b.width, min_target_px);
            EXPECT_GE(b.height, min_target_px);
            EXPECT_GE(b.x, right);
            right = b.x + b.width;
        }
        EXPECT_LE(right, c.area.width);
        const PixelRect& third = layout.buttons[2];
        EXPECT_EQ(button_at(layout, third.x, third.y + third.height - 1), 2u);
        EXPECT_EQ(button_at(layout, third.x - 1, third.y), buttons.size());
    }
}

// Every bar the window shows, in every language, fits the smallest window
// and the full screen of a small projector with each button whole.
TEST(Overlay, EveryPlacesBarFitsTheSmallestWindowInEveryLanguage) {
    for (const PixelSize area : {PixelSize{640, 480}, PixelSize{800, 600}, PixelSize{1024, 768}}) {
        for (const Place place : {Place::menu, Place::construction, Place::centres}) {
            PointerRules rules;
            if (place == Place::menu) {
                rules.menu({}, 0);
            } else {
                rules.lesson(place == Place::centres ? LessonKeys::step_and_turn : LessonKeys::go_on);
            }
            for (const bool paused : {false, true}) {
#define VELUDRA_LANGUAGE(code) Language::code,
                for (const Language language : {VELUDRA_LANGUAGES(VELUDRA_LANGUAGE)}) {
#undef VELUDRA_LANGUAGE
                    const std::vector<BarButton> buttons = rules.bar(paused, true);
                    const BarLayout layout = lay_out_bar(area, {0, 0, area.width, area.height}, buttons, language);
                    ASSERT_EQ(layout.buttons.size(), buttons.size());
                    const PixelRect& first = layout.buttons.front();
                    const PixelRect& last = layout.buttons.back();
                    EXPECT_TRUE(first.x >= 0 && last.x + last.width <= area.width)
                        << area.width << " x " << area.height << ", " << int(place) << (paused ? " paused" : "")
                        << " in " << language_code(language) << ": from " << first.x << " to " << last.x + last.width;
                    for (std::size_t i = 0; i < buttons.size(); ++i) {
                        const PixelRect& b = layout.buttons[i];
                        EXPECT_GE(b.width, text_width_px(host_word(bar_label(buttons[i]), language), layout.text_scale));
                    }
                }
            }
        }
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
    EXPECT_EQ(buffer.at(320, 40), 0x123456u);
}

// A window whose picture has covered part of an overlay draws it again there
// alone: inside the clip the same pixels as the whole overlay, outside it
// nothing.
TEST(Overlay, DrawnWithinAClipTheOverlayIsTheWholeOnesPixelsThereAndNothingElse) {
    const PixelSize area{640, 480};
    const PixelRect picture{0, 0, 640, 480};
    const std::vector<BarButton> buttons{BarButton::up, BarButton::down, BarButton::start, BarButton::quit};
    const BarLayout layout = lay_out_bar(area, picture, buttons);
    const std::vector<std::string> lines{"In pausa", "Premi un tasto"};
    const auto draw = [&](Buffer& buffer, const PixelRect& clip) {
        draw_bar(buffer.target(), layout, buttons, Language::it, clip);
        draw_notices(buffer.target(), area, picture, lines, clip);
    };
    Buffer whole(area);
    draw(whole, everywhere);
    const PixelRect& label = layout.buttons[1];
    const PixelRect clips[] = {
        {label.x + 5, label.y + 10, 9, 17},        // through a button's edge and its text
        {0, layout.bar.y - 3, 640, 5},            // the bar's top row and the picture above it
        {300, 2, 1, 1},                           // one pixel of a notice
        {-20, 470, 30, 40},                       // past the target's corner
        {100, 200, 50, 50},                       // on neither
    };
    for (const PixelRect& clip : clips) {
        Buffer part(area);
        draw(part, clip);
        for (int y = 0; y < area.height; ++y) {
            for (int x = 0; x < area.width; ++x) {
                const bool inside = x >= clip.x && x < clip.x + clip.width && y >= clip.y && y < clip.y + clip.height;
                ASSERT_EQ(part.at(x, y), inside ? whole.at(x, y) : 0x123456u)
                    << "clip " << clip.x << "," << clip.y << " at " << x << "," << y;
            }
        }
    }
}

}  // namespace
}  // namespace veludra
