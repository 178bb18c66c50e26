#include "hosts/interactive/update_rects.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "hosts/interactive/scaler.h"
#include "screen/primitives.h"

namespace veludra {
namespace {

constexpr UpdateRects::Costs costs{24, 4};

// A window's pixels as 0x00RRGGBB words, and the display's copy of them.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> words = std::vector<std::uint32_t>(std::size_t(width) * std::size_t(height));

    PixelTarget target() { return {reinterpret_cast<unsigned char*>(words.data()), width * 4, {width, height}, {}}; }
    std::uint32_t at(int x, int y) const { return words[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

// A picture like a lesson's: a triangle's sides and a line of text.
Surface lesson_picture() {
    Surface screen;
    draw_line_px(screen, {100, 400}, {500, 400}, 15);
    draw_line_px(screen, {100, 400}, {260, 120}, 11);
    draw_line_px(screen, {500, 400}, {260, 120}, 14);
    for (int column = 1; column <= 20; ++column) draw_text_cell(screen, 1, column, 'A' + column % 26, 7);
    return screen;
}

struct ChangeCase {
    const char* name;
    void (*draw)(Surface&);
};

void PrintTo(const ChangeCase& c, std::ostream* out) { *out << c.name; }

struct ScaleCase {
    const char* name;
    PixelSize window;
    Scaling scaling;
};

const ChangeCase changes[] = {
    {"side_slides_down",
     [](Surface& s) {
         draw_line_px(s, {100, 400}, {500, 400}, 0);
         draw_line_px(s, {105, 425}, {505, 425}, 15);
     }},
    {"side_turns_about_its_end",
     [](Surface& s) {
         draw_line_px(s, {500, 400}, {260, 120}, 0);
         draw_line_px(s, {500, 400}, {255, 123}, 14);
         s.set(255, 123, 3);
     }},
    {"steep_side_drawn", [](Surface& s) { draw_line_px(s, {300, 10}, {330, 470}, 12); }},
    {"number_printed",
     [](Surface& s) {
         for (int column = 70; column <= 78; ++column) draw_text_cell(s, 29, column, '0' + column % 10, 15);
     }},
    {"screen_cleared", [](Surface& s) { s.fill(0); }},
    {"far_apart_points",
     [](Surface& s) {
         // More rows on their own than the list holds.
         for (int y = 0; y < 400; ++y) s.set(y % 2 == 0 ? 3 : 630, y, 9);
     }},
};

const ScaleCase scales[] = {
    {"whole_1", {640, 480}, Scaling::whole},
    {"whole_2", {1280, 960}, Scaling::whole},
    {"sharp", {1000, 750}, Scaling::sharp},
};

class SentRects : public ::testing::TestWithParam<std::tuple<ChangeCase, ScaleCase>> {};

// The window renders a change and sends only the rectangles: the display
// must end up with the whole new picture, and at whole factors (where every
// pixel rewritten is a pixel changed) the rectangles must cost no more than
// sending each changed row's run on its own, nor than the box around them.
TEST_P(SentRects, BringTheDisplayTheWholeChangeAndCostNoMoreThanItsRows) {
    const auto& [change, scale] = GetParam();
    Surface screen = lesson_picture();
    Surface shown;
    ChangedRuns runs;
    Scaler scaler;
    scaler.place(picture_rect(scale.window, scale.scaling), scale.scaling);
    Pixels window{scale.window.width, scale.window.height};
    runs.take_changes(screen, shown, screen.changed());
    runs.rendered(0, Surface::height);
    scaler.render_all(shown, window.target());
    screen.clear_changed();
    Pixels display = window;

    change.draw(screen);
    const PixelBox box = runs.take_changes(screen, shown, screen.changed());
    UpdateRects rects(costs);
    scaler.render_changes(shown, runs, box, window.target(), &rects);
    ASSERT_EQ(shown, screen);
    EXPECT_LE(rects.rects().size(), UpdateRects::max_rects);

    // What changed in the window, row by row.
    std::int64_t rows_bytes = 0;
    PixelRect changed_box{};
    for (int y = 0; y < window.height; ++y) {
        int left = window.width;
        int right = 0;
        for (int x = 0; x < window.width; ++x) {
            if (window.at(x, y) != display.at(x, y)) left = std::min(left, x), right = x + 1;
        }
        if (left >= right) continue;
        rows_bytes += costs.request_bytes + std::int64_t(right - left) * costs.pixel_bytes;
        changed_box = united(changed_box, {left, y, right - left, 1});
    }
    for (const PixelRect& rect : rects.rects()) {
        ASSERT_GE(rect.x, 0);
        ASSERT_GE(rect.y, 0);
        ASSERT_LE(rect.x + rect.width, window.width);
        ASSERT_LE(rect.y + rect.height, window.height);
        for (int y = rect.y; y < rect.y + rect.height; ++y) {
            std::memcpy(&display.words[std::size_t(y) * std::size_t(window.width) + std::size_t(rect.x)],
                        &window.words[std::size_t(y) * std::size_t(window.width) + std::size_t(rect.x)],
                        std::size_t(rect.width) * 4);
        }
    }
    EXPECT_TRUE(display.words == window.words) << "a changed pixel lies in no rectangle";

    Pixels fresh{scale.window.width, scale.window.height};
    scaler.render_all(screen, fresh.target());
    EXPECT_TRUE(fresh.words == window.words);

    if (scale.scaling == Scaling::whole && rects.rects().size() < UpdateRects::max_rects / 2) {
        EXPECT_LE(rects.bytes(), rows_bytes);
        EXPECT_LE(rects.bytes(),
                  costs.request_bytes + std::int64_t(changed_box.width) * changed_box.height * costs.pixel_bytes);
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, SentRects, ::testing::Combine(::testing::ValuesIn(changes), ::testing::ValuesIn(scales)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// A side that slides goes as two thin rectangles, the old place and the new,
// whatever the scale: never as the box between them.
TEST(SentRects, ASlidingSideIsTwoLines) {
    for (const int factor : {1, 2, 3}) {
        Surface screen = lesson_picture();
        Surface shown;
        ChangedRuns runs;
        runs.take_changes(screen, shown, screen.changed());
        runs.rendered(0, Surface::height);
        screen.clear_changed();
        draw_line_px(screen, {100, 400}, {500, 400}, 0);
        draw_line_px(screen, {95, 376}, {495, 376}, 15);
        const PixelBox box = runs.take_changes(screen, shown, screen.changed());
        Scaler scaler;
        scaler.place({0, 0, 640 * factor, 480 * factor}, Scaling::whole);
        Pixels window{640 * factor, 480 * factor};
        UpdateRects rects(costs);
        scaler.render_changes(shown, runs, box, window.target(), &rects);
        const std::vector<PixelRect> expected{{95 * factor, 376 * factor, 401 * factor, factor},
                                              {100 * factor, 400 * factor, 401 * factor, factor}};
        EXPECT_EQ(rects.rects(), expected) << "at factor " << factor;
    }
}

// Rows join while what the join adds costs less than a request: a slanting
// line goes as a staircase of small rectangles.
TEST(UpdateRects, JoinARowWhileItsWasteCostsLessThanARequest) {
    UpdateRects rects(costs);
    rects.add_row(10, 0, 1);
    rects.add_row(11, 1, 2);  // 2 pixels more: joined
    rects.add_row(12, 2, 3);  // 4 more
    rects.add_row(13, 3, 4);  // 6 more: 24 bytes, still joined
    rects.add_row(14, 4, 5);  // 8 more: a rectangle of its own
    rects.add_row(40, 4, 5);  // far below: its own too
    EXPECT_EQ(rects.rects(), (std::vector<PixelRect>{{0, 10, 4, 4}, {4, 14, 1, 1}, {4, 40, 1, 1}}));
    EXPECT_EQ(rects.bounds(), (PixelRect{0, 10, 5, 31}));
    EXPECT_EQ(rects.bytes(), 3 * 24 + (16 + 1 + 1) * 4);
    rects.clear();
    EXPECT_TRUE(rects.empty());
    EXPECT_EQ(rects.bounds(), (PixelRect{}));
}

}  // namespace
}  // namespace veludra
