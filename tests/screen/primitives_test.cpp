#include "screen/primitives.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace veludra {
namespace {

constexpr Colour ink = 12;

int count(const Surface& surface, Colour colour) {
    int n = 0;
    for (const Colour c : surface.pixels()) n += c == colour;
    return n;
}

// The ideal line's nearest pixel in every column (or row) it spans: the
// oracle against which the clipped walk is checked.
std::vector<PixelPoint> ideal_visible_pixels(PixelPoint a, PixelPoint b) {
    std::vector<PixelPoint> pixels;
    const bool x_major = std::labs(b.x_px - a.x_px) >= std::labs(b.y_px - a.y_px);
    if (x_major) {
        if (a.x_px > b.x_px) std::swap(a, b);
        for (long x = a.x_px; x <= b.x_px; ++x) {
            const double t = a.x_px == b.x_px ? 0.0 : double(x - a.x_px) / double(b.x_px - a.x_px);
            const long y = long(std::floor(a.y_px + t * double(b.y_px - a.y_px) + 0.5));
            if (Surface::contains(int(x), int(y))) pixels.push_back({x, y});
        }
    } else {
        if (a.y_px > b.y_px) std::swap(a, b);
        for (long y = a.y_px; y <= b.y_px; ++y) {
            const double t = double(y - a.y_px) / double(b.y_px - a.y_px);
            const long x = long(std::floor(a.x_px + t * double(b.x_px - a.x_px) + 0.5));
            if (Surface::contains(int(x), int(y))) pixels.push_back({x, y});
        }
    }
    return pixels;
}

struct LineCase {
    const char* name;
    PixelPoint from, to;
};

class LineClipping : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineClipping, DrawsExactlyTheVisiblePartOfTheIdealLine) {
    Surface surface;
    draw_line_px(surface, GetParam().from, GetParam().to, ink);
    const std::vector<PixelPoint> expected = ideal_visible_pixels(GetParam().from, GetParam().to);
    for (const PixelPoint p : expected) {
        EXPECT_EQ(surface.at(int(p.x_px), int(p.y_px)), ink) << p.x_px << ", " << p.y_px;
    }
    EXPECT_EQ(count(surface, ink), int(expected.size()));
}

INSTANTIATE_TEST_SUITE_P(
    EverySide, LineClipping,
    ::testing::Values(
        LineCase{"inside", {10, 20}, {300, 200}},
        LineCase{"steep_inside", {10, 20}, {40, 400}},
        LineCase{"single_pixel", {5, 7}, {5, 7}},
        LineCase{"from_far_left", {-7000, 100}, {300, 200}},
        LineCase{"to_far_right", {300, 200}, {9000, 250}},
        LineCase{"from_far_above", {320, -8000}, {300, 200}},
        LineCase{"to_far_below", {300, 200}, {310, 9000}},
        LineCase{"across_left_to_right", {-6946, 238}, {7029, 242}},
        LineCase{"across_top_to_bottom", {100, -5000}, {500, 5000}},
        LineCase{"corner_to_corner_beyond", {-640, -480}, {1279, 959}},
        LineCase{"horizontal_across", {-100000, 0}, {100000, 0}},
        LineCase{"vertical_across", {639, -100000}, {639, 100000}},
        LineCase{"outside_entirely", {-50, -50}, {-10, 700}},
        LineCase{"grazing_outside_corner", {-20, 10}, {10, -20}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Line, CoversTheSamePixelsWhicheverEndComesFirst) {
    // Erasing a figure draws it again in colour 0: any pixel left over would
    // stay on the screen.
    std::mt19937 random(7);
    std::uniform_int_distribution<long> coordinate(-2000, 2000);
    for (int i = 0; i < 500; ++i) {
        const PixelPoint a{coordinate(random), coordinate(random)};
        const PixelPoint b{coordinate(random), coordinate(random)};
        Surface forward, backward;
        draw_line_px(forward, a, b, ink);
        draw_line_px(backward, b, a, ink);
        ASSERT_EQ(forward, backward) << a.x_px << "," << a.y_px << " " << b.x_px << "," << b.y_px;
    }
}

// The line as it was first written: each pixel's minor coordinate by its own
// division, set one at a time. The walk that steps a remainder and fills
// spans must draw exactly these pixels and mark exactly this box.
void per_pixel_line(Surface& surface, PixelPoint from, PixelPoint to, Colour colour) {
    const auto floor_div = [](std::int64_t numerator, std::int64_t denominator) {
        std::int64_t quotient = numerator / denominator;
        if ((numerator % denominator != 0) && ((numerator < 0) != (denominator < 0))) --quotient;
        return quotient;
    };
    const bool x_major = std::labs(to.x_px - from.x_px) >= std::labs(to.y_px - from.y_px);
    long m0 = x_major ? from.x_px : from.y_px, n0 = x_major ? from.y_px : from.x_px;
    long m1 = x_major ? to.x_px : to.y_px, n1 = x_major ? to.y_px : to.x_px;
    if (m0 > m1) {
        std::swap(m0, m1);
        std::swap(n0, n1);
    }
    if (m0 == m1) {
        surface.set(static_cast<int>(std::clamp(from.x_px, -1L, long{Surface::width})),
                    static_cast<int>(std::clamp(from.y_px, -1L, long{Surface::height})), colour);
        return;
    }
    const long major_last = (x_major ? Surface::width : Surface::height) - 1;
    const long minor_last = (x_major ? Surface::height : Surface::width) - 1;
    long m_low = major_last + 1, m_high = -1, n_low = minor_last + 1, n_high = -1;
    for (long m = std::max(m0, 0L); m <= std::min(m1, major_last); ++m) {
        const long n = long(n0 + floor_div(2 * std::int64_t{n1 - n0} * (m - m0) + (m1 - m0),
                                           2 * std::int64_t{m1 - m0}));
        if (n < 0 || n > minor_last) continue;
        if (x_major) {
            surface.row(int(n))[m] = colour;
        } else {
            surface.row(int(m))[n] = colour;
        }
        m_low = std::min(m_low, m), m_high = std::max(m_high, m);
        n_low = std::min(n_low, n), n_high = std::max(n_high, n);
    }
    if (m_high < 0) return;
    if (x_major) {
        surface.mark_changed({int(m_low), int(n_low), int(m_high) + 1, int(n_high) + 1});
    } else {
        surface.mark_changed({int(n_low), int(m_low), int(n_high) + 1, int(m_high) + 1});
    }
}

TEST(Line, DrawsThePixelsAndBoxOfThePerPixelWalk) {
    // From points inside, on the corners and off the surface, to offsets in
    // every octant, on the axes and diagonals, of one pixel, none, and far
    // enough to be clipped; each line both ways.
    const PixelPoint starts[] = {{320, 240}, {0, 0}, {639, 479}, {0, 479}, {-30, 200},
                                 {700, -40}, {-1, 480}, {17, 3}};
    const long offsets[] = {-9000, -640, -317, -200, -61, -2, -1, 0, 1, 2, 61, 200, 317, 479, 9000};
    int lines = 0;
    for (const PixelPoint a : starts) {
        for (const long dx : offsets) {
            for (const long dy : offsets) {
                const PixelPoint b{a.x_px + dx, a.y_px + dy};
                for (const auto& [from, to] : {std::pair{a, b}, std::pair{b, a}}) {
                    Surface expected, actual;
                    expected.clear_changed(), actual.clear_changed();
                    per_pixel_line(expected, from, to, ink);
                    draw_line_px(actual, from, to, ink);
                    ASSERT_EQ(actual, expected) << from.x_px << "," << from.y_px << " to " << to.x_px
                                                << "," << to.y_px;
                    ASSERT_EQ(actual.changed(), expected.changed())
                        << from.x_px << "," << from.y_px << " to " << to.x_px << "," << to.y_px;
                    lines += count(expected, ink) > 0;
                }
            }
        }
    }
    EXPECT_GT(lines, 1000);  // most of them reach the surface
}

TEST(FillBox, TakesCornersInAnyOrderAndClips) {
    Surface surface;
    fill_box_px(surface, {5, 4}, {2, 1}, ink);
    EXPECT_EQ(count(surface, ink), 4 * 4);
    EXPECT_EQ(surface.at(2, 1), ink);
    EXPECT_EQ(surface.at(5, 4), ink);
    EXPECT_EQ(surface.at(6, 4), 0);

    Surface clipped;
    fill_box_px(clipped, {-100, 470}, {2, 9000}, ink);
    EXPECT_EQ(count(clipped, ink), 3 * 10);
    Surface outside;
    fill_box_px(outside, {640, 0}, {900, 479}, ink);
    EXPECT_EQ(count(outside, 0), Surface::width * Surface::height);
}

TEST(Circle, HasTheSameRadiusAcrossAndDown) {
    Surface surface;
    draw_circle_px(surface, {100, 50}, 3, ink);
    for (const auto& [dx, dy] : {std::pair{3, 0}, {-3, 0}, {0, 3}, {0, -3}, {2, 2}, {-2, -2}}) {
        EXPECT_EQ(surface.at(100 + dx, 50 + dy), ink) << dx << "," << dy;
    }
    EXPECT_EQ(surface.at(100, 50), 0);  // an outline, not a disc
    EXPECT_EQ(surface.at(104, 50), 0);
    EXPECT_EQ(surface.at(100, 54), 0);
    EXPECT_EQ(count(surface, ink), 16);
}

TEST(Circle, IsClippedAtEveryEdge) {
    Surface surface;
    for (const PixelPoint centre : {PixelPoint{0, 0}, {639, 479}, {-2, 240}, {320, 481}}) {
        draw_circle_px(surface, centre, 3, ink);
    }
    EXPECT_EQ(surface.at(3, 0), ink);
    EXPECT_EQ(surface.at(0, 3), ink);
    EXPECT_EQ(surface.at(636, 479), ink);
    EXPECT_EQ(surface.at(1, 240), ink);   // from the centre two pixels off the left
    EXPECT_EQ(surface.at(320, 478), ink); // from the centre two rows below the bottom
    Surface far;
    draw_circle_px(far, {100000, -100000}, 3, ink);
    EXPECT_EQ(count(far, ink), 0);
}

// A 5 x 5 ring of border colour with its top-left corner at (10, 10).
Surface ring(bool with_gap) {
    Surface surface;
    for (int i = 10; i <= 14; ++i) {
        surface.set(i, 10, ink), surface.set(i, 14, ink);
        surface.set(10, i, ink), surface.set(14, i, ink);
    }
    if (with_gap) surface.set(14, 12, 0);
    return surface;
}

TEST(PaintRegion, StaysInsideAClosedBorder) {
    Surface surface = ring(false);
    paint_region_px(surface, {12, 12}, ink, ink);
    EXPECT_EQ(count(surface, ink), 25);
    EXPECT_EQ(surface.at(15, 12), 0);
}

TEST(PaintRegion, LeaksThroughAGapInTheBorder) {
    Surface surface = ring(true);
    paint_region_px(surface, {12, 12}, ink, ink);
    EXPECT_EQ(count(surface, ink), Surface::width * Surface::height);
}

TEST(PaintRegion, FillsAroundDiagonalGapsOnlyByFourWaySteps) {
    // A diagonal staircase is a wall for four-way steps.
    Surface surface;
    for (int i = 0; i < Surface::height; ++i) surface.set(i, i, ink);
    paint_region_px(surface, {1, 0}, 3, ink);
    EXPECT_EQ(surface.at(0, 1), 0);
    EXPECT_EQ(surface.at(639, 0), 3);
    EXPECT_EQ(surface.at(1, 0), 3);
}

TEST(PaintRegion, ChangesNothingFromABorderPixelOrFromOffTheSurface) {
    const Surface before = ring(false);
    for (const PixelPoint start : {PixelPoint{10, 10}, {-1, 12}, {640, 12}, {12, 480}}) {
        Surface surface = before;
        paint_region_px(surface, start, ink, ink);
        EXPECT_EQ(surface, before) << start.x_px << "," << start.y_px;
    }
}

TEST(PaintRegion, WithADifferentBorderFillsOverOtherColours) {
    Surface surface = ring(false);
    surface.set(12, 12, 5);
    surface.set(11, 13, 9);  // already the fill colour: still reachable
    paint_region_px(surface, {12, 11}, 9, ink);
    for (int y = 11; y <= 13; ++y) {
        for (int x = 11; x <= 13; ++x) EXPECT_EQ(surface.at(x, y), 9) << x << "," << y;
    }
    EXPECT_EQ(surface.at(10, 12), ink);
    EXPECT_EQ(surface.at(0, 0), 0);
}

TEST(PaintRegion, FillsAFullScreenOfCombTeeth) {
    // Every other column walled off but for one open row: a worst case for
    // the number of pending spans, which must live on the heap.
    Surface surface;
    for (int x = 1; x < Surface::width; x += 2) {
        for (int y = 1; y < Surface::height; ++y) surface.set(x, y, ink);
    }
    paint_region_px(surface, {0, 479}, 7, ink);
    EXPECT_EQ(count(surface, 0), 0);
    EXPECT_EQ(surface.at(638, 479), 7);
}

TEST(TextCell, IsOpaqueAndInkedInItsColour) {
    Surface surface;
    fill_box_px(surface, {0, 0}, {639, 479}, 4);
    draw_text_cell(surface, 2, 3, 'A', 14);
    int inked = 0;
    for (int y = 16; y < 32; ++y) {
        for (int x = 16; x < 24; ++x) {
            const Colour c = surface.at(x, y);
            EXPECT_TRUE(c == 14 || c == 0) << x << "," << y;
            inked += c == 14;
        }
    }
    EXPECT_GT(inked, 10);
    EXPECT_EQ(surface.at(15, 16), 4);  // neighbours untouched
    EXPECT_EQ(surface.at(24, 16), 4);
    EXPECT_EQ(surface.at(16, 15), 4);
    EXPECT_EQ(surface.at(16, 32), 4);

    draw_text_cell(surface, 2, 3, 'A', 0);  // colour 0 blanks the cell
    for (int y = 16; y < 32; ++y) {
        for (int x = 16; x < 24; ++x) EXPECT_EQ(surface.at(x, y), 0);
    }
}

}  // namespace
}  // namespace veludra

namespace veludra {
namespace {

// The smallest box around the pixels that are not 0.
PixelBox inked_box(const Surface& surface) {
    PixelBox box;
    for (int y = 0; y < Surface::height; ++y) {
        for (int x = 0; x < Surface::width; ++x) {
            if (surface.at(x, y) != 0) box = box.united({x, y, x + 1, y + 1});
        }
    }
    return box;
}

struct ChangedCase {
    const char* name;
    void (*draw)(Surface&);
};

void PrintTo(const ChangedCase& c, std::ostream* out) { *out << c.name; }

class ChangedBox : public ::testing::TestWithParam<ChangedCase> {};

// On a black surface, what a primitive marks as changed is exactly the box
// around what it drew: no pixel outside it (a host would never show it) and
// no more than it (a GIF frame would grow for nothing).
TEST_P(ChangedBox, IsTheBoxAroundWhatWasDrawn) {
    Surface surface;
    surface.clear_changed();
    GetParam().draw(surface);
    EXPECT_EQ(surface.changed(), inked_box(surface));
}

INSTANTIATE_TEST_SUITE_P(
    Primitives, ChangedBox,
    ::testing::Values(
        ChangedCase{"shallow_line", [](Surface& s) { draw_line_px(s, {10, 20}, {300, 70}, ink); }},
        ChangedCase{"steep_line_backwards", [](Surface& s) { draw_line_px(s, {200, 400}, {180, 3}, ink); }},
        ChangedCase{"line_from_far_off_left_top", [](Surface& s) { draw_line_px(s, {-5000, -3000}, {100, 50}, ink); }},
        ChangedCase{"line_through_bottom_right", [](Surface& s) { draw_line_px(s, {600, 300}, {900, 700}, ink); }},
        ChangedCase{"single_point", [](Surface& s) { draw_line_px(s, {639, 479}, {639, 479}, ink); }},
        ChangedCase{"line_off_the_surface", [](Surface& s) { draw_line_px(s, {-50, 10}, {-1, 400}, ink); }},
        ChangedCase{"box_clipped", [](Surface& s) { fill_box_px(s, {-20, 470}, {30, 900}, ink); }},
        ChangedCase{"circle_clipped_right", [](Surface& s) { draw_circle_px(s, {635, 200}, 30, ink); }},
        ChangedCase{"circle_whole", [](Surface& s) { draw_circle_px(s, {100, 100}, 3, ink); }},
        ChangedCase{"text_cell", [](Surface& s) {
            // A cell is opaque: all of it is written, the glyph's black too.
            draw_text_cell(s, 30, 80, 0xDB, ink);  // the full block
        }},
        ChangedCase{"fill_inside_outline", [](Surface& s) {
            // A white outline, filled inside, then the outline cleared: the
            // box is the fill's, marked by the fill alone.
            fill_box_px(s, {50, 60}, {90, 60}, 15);
            fill_box_px(s, {50, 80}, {90, 80}, 15);
            fill_box_px(s, {50, 60}, {50, 80}, 15);
            fill_box_px(s, {90, 60}, {90, 80}, 15);
            s.clear_changed();
            paint_region_px(s, {70, 70}, ink, 15);
            for (int y = 0; y < Surface::height; ++y) {
                for (int x = 0; x < Surface::width; ++x) {
                    if (s.at(x, y) == 15) s.row(y)[x] = 0;
                }
            }
        }}),
    [](const ::testing::TestParamInfo<ChangedCase>& info) { return std::string(info.param.name); });

struct SpanCase {
    const char* name;
    void (*prepare)(Surface&);  // what the surface holds before; null: blue all over
    void (*draw)(Surface&);
};

void PrintTo(const SpanCase& c, std::ostream* out) { *out << c.name; }

class ChangedSpans : public ::testing::TestWithParam<SpanCase> {};

// Over a surface on which every pixel a primitive writes changes colour, each
// row's changed span runs from the row's leftmost changed pixel to its
// rightmost, rows without one have none, and the box is the box around the
// spans: a host that looks only within the spans misses nothing, and looks
// at no pixel beyond a row's ends.
TEST_P(ChangedSpans, RunFromEachRowsFirstChangedPixelToItsLast) {
    Surface surface;
    if (GetParam().prepare != nullptr) {
        GetParam().prepare(surface);
    } else {
        surface.fill(1);
    }
    surface.clear_changed();
    const Surface before = surface;
    GetParam().draw(surface);
    PixelBox around;
    for (int y = 0; y < Surface::height; ++y) {
        RowSpan expected;
        for (int x = 0; x < Surface::width; ++x) {
            if (surface.at(x, y) != before.at(x, y)) expected = expected.united({x, x + 1});
        }
        const RowSpan marked = surface.changed_span(y);
        if (expected.empty()) {
            EXPECT_TRUE(marked.empty()) << "row " << y << ": " << marked.left << " to " << marked.right;
        } else {
            EXPECT_EQ(marked, expected) << "row " << y << ": " << marked.left << " to " << marked.right
                                        << " against " << expected.left << " to " << expected.right;
        }
        if (!expected.empty()) around = around.united({expected.left, y, expected.right, y + 1});
    }
    EXPECT_EQ(surface.changed(), around);
}

INSTANTIATE_TEST_SUITE_P(
    Primitives, ChangedSpans,
    ::testing::Values(
        SpanCase{"horizontal_line", nullptr, [](Surface& s) { draw_line_px(s, {-75, 165}, {325, 165}, ink); }},
        SpanCase{"shallow_line", nullptr, [](Surface& s) { draw_line_px(s, {10, 20}, {300, 70}, ink); }},
        SpanCase{"steep_line_backwards", nullptr, [](Surface& s) { draw_line_px(s, {200, 400}, {180, 3}, ink); }},
        SpanCase{"line_through_bottom_right", nullptr, [](Surface& s) { draw_line_px(s, {600, 300}, {900, 700}, ink); }},
        SpanCase{"line_off_the_surface", nullptr, [](Surface& s) { draw_line_px(s, {-50, 10}, {-1, 400}, ink); }},
        SpanCase{"single_point", nullptr, [](Surface& s) { draw_line_px(s, {639, 479}, {639, 479}, ink); }},
        SpanCase{"two_lines_on_the_same_rows", nullptr,
                 [](Surface& s) {
                     // Apart in a row, one span holds both: the row's ends.
                     draw_line_px(s, {10, 100}, {60, 140}, ink);
                     draw_line_px(s, {500, 140}, {620, 90}, ink);
                 }},
        SpanCase{"box_clipped", nullptr, [](Surface& s) { fill_box_px(s, {-20, 470}, {30, 900}, ink); }},
        SpanCase{"circle", nullptr, [](Surface& s) { draw_circle_px(s, {320, 240}, 100, ink); }},
        SpanCase{"circle_clipped_left_and_top", nullptr, [](Surface& s) { draw_circle_px(s, {5, 3}, 40, ink); }},
        SpanCase{"text_over_blue", nullptr,
                 [](Surface& s) {
                     // The cells' black changes the blue as the letters do.
                     for (int column = 3; column <= 9; ++column) draw_text_cell(s, 2, column, 'A', ink);
                     draw_text_cell(s, 30, 80, 'g', 15);
                 }},
        SpanCase{"screen_cleared", nullptr, [](Surface& s) { s.fill(0); }},
        SpanCase{"fill_inside_outline",
                 [](Surface& s) {
                     s.fill(1);
                     draw_circle_px(s, {200, 200}, 60, 15);
                     draw_line_px(s, {150, 200}, {250, 200}, 15);
                 },
                 [](Surface& s) { paint_region_px(s, {200, 180}, ink, 15); }}),
    [](const ::testing::TestParamInfo<SpanCase>& info) { return std::string(info.param.name); });

// Cleared, the spans are gone; what is drawn next has its own.
TEST(ChangedSpans, StartAgainAfterTheyAreCleared) {
    Surface surface;
    for (int y = 0; y < Surface::height; ++y) ASSERT_EQ(surface.changed_span(y), (RowSpan{0, Surface::width}));
    surface.clear_changed();
    draw_line_px(surface, {0, 10}, {639, 12}, ink);
    surface.clear_changed();
    for (int y = 0; y < Surface::height; ++y) EXPECT_TRUE(surface.changed_span(y).empty()) << "row " << y;
    surface.set(7, 11, 2);
    fill_box_px(surface, {20, 11}, {30, 13}, 3);
    EXPECT_EQ(surface.changed_span(10), (RowSpan{}));
    EXPECT_EQ(surface.changed_span(11), (RowSpan{7, 31}));
    EXPECT_EQ(surface.changed_span(12), (RowSpan{20, 31}));
    EXPECT_EQ(surface.changed(), (PixelBox{7, 11, 31, 14}));
}

TEST(ChangedBox, GrowsOverSeveralDrawingsAndEmptiesWhenCleared) {
    Surface surface;
    EXPECT_EQ(surface.changed(), (PixelBox{0, 0, Surface::width, Surface::height}));
    surface.clear_changed();
    EXPECT_TRUE(surface.changed().empty());
    surface.set(5, 6, ink);
    fill_box_px(surface, {100, 200}, {110, 205}, ink);
    EXPECT_EQ(surface.changed(), (PixelBox{5, 6, 111, 206}));
    surface.set(-1, 3, ink);
    EXPECT_EQ(surface.changed(), (PixelBox{5, 6, 111, 206}));
}

}  // namespace
}  // namespace veludra
