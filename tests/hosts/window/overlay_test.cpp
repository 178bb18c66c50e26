/*
 * Checks the text, button bar and notices that the window draws around or over the picture. Layout
 * comes first and is plain arithmetic: lay_out_bar and lay_out_notices take the window area and
 * the picture's rectangle and return boxes, which the tests hold against limits and against each
 * other. Drawing takes such a layout and writes pixels into a Buffer, whose starting colour shows
 * afterwards what was left untouched. Labels and hints are measured in every language, because
 * their widths decide whether a layout fits.
 */
#include "hosts/window/overlay.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/interactive/notices.h"

namespace veludra {
namespace {

// A 0xRRGGBB buffer to draw into.
struct Buffer {
    PixelSize size;
    std::vector<std::uint32_t> pixels;
    // The fill is a colour that the drawing under test is not expected to use, so a pixel that
    // still has it was not drawn on.
    explicit Buffer(PixelSize s) : size(s), pixels(std::size_t(s.width * s.height), 0x123456) {}
    // The target points into the vector and its row length is in bytes, 4 for each pixel, so 80
    // for a width of 20. It must not be used after the buffer is gone.
    PixelTarget target() {
        return {reinterpret_cast<unsigned char*>(pixels.data()), size.width * 4, size, PixelFormat{}};
    }
    // Pixels lie row after row and there is no bounds check, so callers keep x and y inside size.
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
    // Every dot is 2 x 2 pixels and the cut falls at an even offset, 4 pixels into the glyph, so a
    // dot is either kept whole or dropped whole. An odd count would mean that a dot was split.
    EXPECT_EQ(inked % 2, 0);  // whole 2 x 2 dots, cut only at x = 0
    // A glyph of 16 rows at twice its size ends at row 31, so the rows from 32 on must keep the
    // fill.
    for (int y = 32; y < 40; ++y) EXPECT_EQ(buffer.at(5, y), 0x123456u);
    // Width counts characters, not bytes: the text has 5 characters in 8 bytes of UTF-8, and each
    // is 8 x 2 = 16 pixels wide.
    EXPECT_EQ(text_width_px("▲ Giù", 2), 5 * 16);
}

TEST(Overlay, TheBarsButtonsAreFingerSizedAndSitInTheLetterboxWhenThereIsRoom) {
    const std::vector<BarButton> buttons{BarButton::up, BarButton::down, BarButton::start, BarButton::quit,
                                         BarButton::palette, BarButton::fullscreen};
    enum class Where { over, below, beside };
    struct Case {
        PixelSize area;
        PixelRect picture;
        Where where;
    };
    // Room is what the picture leaves at the right and below. In the last case 1200 - 960 = 240
    // rows are free below, so the bar goes there; in the one before, 1080 - 1020 = 60 are too few
    // and there is nothing at the side, so it covers the picture.
    const Case cases[] = {
        {{640, 480}, {0, 0, 640, 480}, Where::over},
        {{1024, 768}, {0, 0, 1024, 768}, Where::over},
        {{1920, 1080}, {240, 60, 1440, 960}, Where::beside},  // 60 px below is too little, 240 beside enough
        {{1920, 1080}, {240, 0, 1440, 1080}, Where::beside},
        {{1280, 1080}, {0, 60, 1280, 960}, Where::over},
        {{1280, 1200}, {0, 0, 1280, 960}, Where::below},
    };
    for (const Case& c : cases) {
        const BarLayout layout = lay_out_bar(c.area, c.picture, buttons);
        const std::string size = std::to_string(c.area.width) + "x" + std::to_string(c.area.height);
        ASSERT_EQ(layout.buttons.size(), buttons.size());
        EXPECT_LE(layout.bar.y + layout.bar.height, c.area.height) << size;
        // The three comparisons go both ways, so each case also shows that the bar is not in
        // either of the other two places.
        EXPECT_EQ(covers(layout, c.picture), c.where == Where::over) << size;
        EXPECT_EQ(layout.bar.y >= c.picture.y + c.picture.height, c.where == Where::below) << size;
        EXPECT_EQ(layout.bar.x >= c.picture.x + c.picture.width, c.where == Where::beside) << size;
        // An empty rectangle at the origin stands before the first button, which then only has to
        // start at 0 or later.
        PixelRect before{};
        for (const PixelRect& b : layout.buttons) {
            EXPECT_GE(b.width, min_target_px);
            EXPECT_GE(b.height, min_target_px);
            EXPECT_TRUE(b.x >= layout.bar.x && b.x + b.width <= layout.bar.x + layout.bar.width) << size;
            EXPECT_TRUE(b.y >= layout.bar.y && b.y + b.height <= layout.bar.y + layout.bar.height) << size;
            // Left to right in a row, top to bottom in a column, apart.
            if (c.where == Where::beside) {
                EXPECT_GE(b.y, before.y + before.height) << size;
            } else {
                EXPECT_GE(b.x, before.x + before.width) << size;
            }
            before = b;
        }
        EXPECT_LE(before.x + before.width, c.area.width);
        const PixelRect& third = layout.buttons[2];
        // The lowest row of a button still belongs to it. One pixel to its left is in the gap, and
        // there button_at answers with the number of buttons, one past the last index, to say
        // none.
        EXPECT_EQ(button_at(layout, third.x, third.y + third.height - 1), 2u);
        EXPECT_EQ(button_at(layout, third.x - 1, third.y), buttons.size());
    }
}

// The picture fills the whole window here, so the bar has no letterbox to use and must fit across
// the width with the longest labels a language brings.
TEST(Overlay, EveryPlacesBarFitsTheSmallestWindowInEveryLanguage) {
    for (const PixelSize area : {PixelSize{640, 480}, PixelSize{800, 600}, PixelSize{1024, 768}}) {
        for (const Place place : {Place::menu, Place::construction, Place::centres}) {
            // Fresh rules for each place, told once which screen is shown; the buttons that bar
            // returns below depend on that call.
            PointerRules rules;
            if (place == Place::menu) {
                rules.menu({}, 0);
            } else {
                rules.lesson(place == Place::centres ? LessonKeys::step_and_turn : LessonKeys::go_on);
            }
            for (const bool paused : {false, true}) {
// The list macro applies its argument to every language code, so a language added there is tested
// without a change here. The name is undefined again right after the loop's head, which lets the
// next test define it anew.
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
                        // A button must hold its label at the text scale this layout chose, which
                        // may differ from one window size to another.
                        EXPECT_GE(b.width, text_width_px(host_word(bar_label(buttons[i]), language), layout.text_scale));
                    }
                }
            }
        }
    }
}

// Every hint, for keys or for taps, fits one line of a 640 x 480 window at
// the smallest text, in every language.
TEST(Overlay, EveryHintFitsOneLineOfTheSmallestWindowInEveryLanguage) {
#define VELUDRA_LANGUAGE(code) Language::code,
    for (const Language language : {VELUDRA_LANGUAGES(VELUDRA_LANGUAGE)}) {
#undef VELUDRA_LANGUAGE
        for (const Place place : {Place::menu, Place::construction, Place::centres}) {
            for (const bool touch : {false, true}) {
                const std::string_view hint = host_word(hint_for(place, touch), language);
                // The 16 leave a margin around the text, so at 8 pixels a character a hint may
                // have at most 624 / 8 = 78 characters.
                EXPECT_LE(text_width_px(hint, 1) + 16, 640) << language_code(language) << ": " << hint;
            }
        }
    }
}

TEST(Overlay, NoticesGoAboveThePictureOrBesideItWhenTheLetterboxHasRoomAndNeverOverIt) {
    const std::string hint(host_word(HostWord::hint_lesson));
    enum class Where { nowhere, above, beside };
    struct Case {
        PixelSize area;
        PixelRect picture;
        std::vector<std::string> lines;
        Where where;
    };
    // The strip of 64 rows above a 640 x 480 picture holds two lines but not three, and then none
    // is shown rather than the first two. With 1366 x 768 the picture ends at 171 + 1024 = 1195,
    // which leaves 171 columns at the right, enough for a wrapped hint.
    const Case cases[] = {
        {{1024, 768}, {0, 0, 1024, 768}, {}, Where::nowhere},
        {{640, 480}, {0, 0, 640, 480}, {hint}, Where::nowhere},
        {{1024, 768}, {0, 0, 1024, 768}, {"In pausa", hint}, Where::nowhere},
        {{1280, 1200}, {0, 120, 1280, 960}, {hint}, Where::above},
        {{640, 544}, {0, 64, 640, 480}, {"In pausa", hint}, Where::above},
        {{640, 544}, {0, 64, 640, 480}, {"In pausa", hint, "a third line"}, Where::nowhere},
        {{1920, 1080}, {240, 0, 1440, 1080}, {"In pausa", hint}, Where::beside},  // a full screen's 16:9
        {{1366, 768}, {171, 0, 1024, 768}, {hint}, Where::beside},
        {{1100, 768}, {38, 0, 1024, 768}, {hint}, Where::nowhere},  // 38 px beside is too narrow
    };
    for (const Case& c : cases) {
        const NoticesLayout layout = lay_out_notices(c.area, c.picture, c.lines);
        const std::string size = std::to_string(c.area.width) + "x" + std::to_string(c.area.height);
        EXPECT_EQ(layout.empty(), c.where == Where::nowhere) << size;
        std::string words;
        for (std::size_t i = 0; i < layout.lines.size(); ++i) {
            const PixelRect& box = layout.boxes[i];
            // Inside the area, off the picture, and the line inside its box.
            EXPECT_TRUE(box.x >= 0 && box.y >= 0 && box.x + box.width <= c.area.width &&
                        box.y + box.height <= c.area.height) << size;
            // A box clears the picture by ending at or before its top row or by starting at or
            // after its right edge.
            const bool apart = box.y + box.height <= c.picture.y || box.x >= c.picture.x + c.picture.width;
            EXPECT_TRUE(apart) << size << ": line " << i << " over the picture";
            EXPECT_LE(text_width_px(layout.lines[i], layout.scales[i]), box.width) << size;
            EXPECT_EQ(c.where == Where::beside, box.x >= c.picture.x + c.picture.width) << size;
            // Joining with single spaces undoes the wrapping, so the words can be compared with
            // the lines that went in, whatever the breaks.
            words += (words.empty() ? "" : " ") + layout.lines[i];
        }
        // Wrapped beside the picture, the lines still say every word.
        if (c.where != Where::nowhere) {
            std::string all;
            for (const std::string& line : c.lines) all += (all.empty() ? "" : " ") + line;
            EXPECT_EQ(words, all) << size;
        }
    }
    Buffer buffer({640, 544});
    const std::vector<std::string> lines{"In pausa"};
    draw_notices(buffer.target(), lay_out_notices(buffer.size, {0, 64, 640, 480}, lines));
    // Row 40 is in the strip above the picture and shows the notice's ground; row 70 is inside the
    // picture, which starts at row 64, and keeps the fill.
    EXPECT_EQ(buffer.at(320, 40), 0x0000AAu);
    EXPECT_EQ(buffer.at(320, 70), 0x123456u);
}

// A window whose picture has covered part of an overlay draws it again there
// alone: inside the clip the same pixels as the whole overlay, outside it
// nothing.
TEST(Overlay, DrawnWithinAClipTheOverlayIsTheWholeOnesPixelsThereAndNothingElse) {
    const PixelSize area{640, 544};
    const PixelRect picture{0, 64, 640, 480};
    const std::vector<BarButton> buttons{BarButton::up, BarButton::down, BarButton::start, BarButton::quit};
    const BarLayout layout = lay_out_bar(area, picture, buttons);
    const std::vector<std::string> lines{"In pausa", "Premi un tasto"};
    const NoticesLayout notices = lay_out_notices(area, picture, lines);
    ASSERT_FALSE(notices.empty());
    // Bar and notices share one clip and one buffer, in the same order for the whole and for the
    // parts, so the two results can be compared pixel by pixel.
    const auto draw = [&](Buffer& buffer, const PixelRect& clip) {
        draw_bar(buffer.target(), layout, buttons, Language::it, clip);
        draw_notices(buffer.target(), notices, clip);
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
        // A new buffer for each clip, since pixels left from the one before would look like
        // drawing outside the clip.
        Buffer part(area);
        draw(part, clip);
        for (int y = 0; y < area.height; ++y) {
            for (int x = 0; x < area.width; ++x) {
                // The right and bottom edges are outside the clip, so one of 1 x 1 holds exactly
                // one pixel.
                const bool inside = x >= clip.x && x < clip.x + clip.width && y >= clip.y && y < clip.y + clip.height;
                // Stops at the first wrong pixel; going on could report up to 640 x 544 = 348160
                // of them.
                ASSERT_EQ(part.at(x, y), inside ? whole.at(x, y) : 0x123456u)
                    << "clip " << clip.x << "," << clip.y << " at " << x << "," << y;
            }
        }
    }
}

}  // namespace
}  // namespace veludra
