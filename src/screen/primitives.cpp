// Pixel-space primitives. Each one clips on entry and then walks only the
// pixels it may touch: a line at most one pixel per column (or row) of the
// surface, a box row by row, a fill span by span; and each marks on the
// surface the rows' spans that it wrote, as it writes them.
#include "screen/primitives.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "screen/font.h"

namespace veludra {

namespace {

constexpr long last_column = Surface::width - 1;
constexpr long last_row = Surface::height - 1;

std::int64_t floor_div(std::int64_t numerator, std::int64_t denominator) {
    std::int64_t quotient = numerator / denominator;
    if ((numerator % denominator != 0) && ((numerator < 0) != (denominator < 0))) --quotient;
    return quotient;
}

// A glyph row's eight bits (the leftmost pixel the highest) as the eight
// bytes of its pixels, 0xFF where the glyph has ink: a row of a text cell is
// then one AND and one copy rather than eight tests, which on a screen of
// text is most of the drawing.
constexpr std::array<std::uint64_t, 256> glyph_row_masks = [] {
    std::array<std::uint64_t, 256> masks{};
    for (unsigned bits = 0; bits < 256; ++bits) {
        for (unsigned x = 0; x < 8; ++x) {
            // The x-th byte in memory of the word.
            const unsigned shift = 8 * (std::endian::native == std::endian::little ? x : 7 - x);
            if (bits & (0x80u >> x)) masks[bits] |= std::uint64_t{0xFF} << shift;
        }
    }
    return masks;
}();

}  // namespace

// The pixel in each major column (or row) m from m0 to m1 (m0 < m1) is the
// ideal line's nearest minor coordinate, halves rounded up:
// n(m) = floor((2 dn (m - m0) + dm) / 2 dm), as Bresenham's walk picks it.
// It is worked out with one division where the walk enters the surface and
// then stepped with its remainder, so that the walk starts at the first
// visible column instead of at a far-off end and costs no division a pixel;
// a shallow line's pixels on one row are filled as one span.
void draw_line_px(Surface& surface, PixelPoint from, PixelPoint to, Colour colour) {
    const bool x_major = std::labs(to.x_px - from.x_px) >= std::labs(to.y_px - from.y_px);
    // Walk along the major axis from its smaller end, so that a line and the
    // same line given backwards cover the same pixels.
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
    const long major_last = x_major ? last_column : last_row;
    const long minor_last = x_major ? last_row : last_column;
    const long first = std::max(m0, 0L);
    const long last = std::min(m1, major_last);
    if (first > last) return;

    const std::int64_t span = 2 * (std::int64_t{m1} - m0);   // the denominator, 2 dm
    const std::int64_t rise = 2 * (std::int64_t{n1} - n0);   // added at each step, |rise| <= span
    const std::int64_t at_first = rise * (first - m0) + span / 2;
    std::int64_t n = n0 + floor_div(at_first, span);
    std::int64_t remainder = at_first - floor_div(at_first, span) * span;  // 0 <= remainder < span
    // One column on: n moves by the step's return, -1, 0 or 1.
    const auto step = [&]() -> int {
        remainder += rise;
        if (remainder >= span) {
            remainder -= span;
            ++n;
            return 1;
        }
        if (remainder < 0) {
            remainder += span;
            --n;
            return -1;
        }
        return 0;
    };

    // Indexed from the first row: a call for each pixel's row would cost
    // more than the pixel where the build cannot inline it.
    Colour* const pixels = surface.row(0);
    long m_low = -1, m_high = -1, n_first = 0, n_last = 0;
    if (x_major) {
        // One span for each run of columns on the same row.
        for (long m = first; m <= last;) {
            const std::int64_t row = n;
            const long run_start = m;
            do {
                ++m;
                if (m <= last) step();
            } while (m <= last && n == row);
            if (row < 0 || row > minor_last) continue;
            Colour* const start = pixels + row * Surface::width + run_start;
            if (m - run_start == 1) {
                *start = colour;
            } else {
                std::fill(start, start + (m - run_start), colour);
            }
            surface.mark_row_span(int(row), int(run_start), int(m));
            if (m_low < 0) m_low = run_start, n_first = long(row);
            m_high = m - 1, n_last = long(row);
        }
    } else {
        // One pixel a row; where it falls in the surface moves on by a row
        // and the step.
        std::int64_t at = first * Surface::width + n;
        for (long m = first;; ++m) {
            if (n >= 0 && n <= minor_last) {
                pixels[at] = colour;
                surface.mark_row_span(int(m), int(n), int(n) + 1);
                if (m_low < 0) m_low = m, n_first = long(n);
                m_high = m, n_last = long(n);
            }
            if (m == last) break;
            at += Surface::width + step();
        }
    }
    if (m_low < 0) return;
    // n only rises or only falls along the walk: its ends are the box's.
    const long n_low = std::min(n_first, n_last), n_high = std::max(n_first, n_last);
    if (x_major) {
        surface.mark_box({int(m_low), int(n_low), int(m_high) + 1, int(n_high) + 1});
    } else {
        surface.mark_box({int(n_low), int(m_low), int(n_high) + 1, int(m_high) + 1});
    }
}

void fill_box_px(Surface& surface, PixelPoint corner1, PixelPoint corner2, Colour colour) {
    const long left = std::max(std::min(corner1.x_px, corner2.x_px), 0L);
    const long right = std::min(std::max(corner1.x_px, corner2.x_px), last_column);
    const long top = std::max(std::min(corner1.y_px, corner2.y_px), 0L);
    const long bottom = std::min(std::max(corner1.y_px, corner2.y_px), last_row);
    if (left > right || top > bottom) return;
    surface.mark_changed({int(left), int(top), int(right) + 1, int(bottom) + 1});
    for (long y = top; y <= bottom; ++y) {
        Colour* row = surface.row(static_cast<int>(y));
        std::fill(row + left, row + right + 1, colour);
    }
}

void draw_circle_px(Surface& surface, PixelPoint centre, long radius_px, Colour colour) {
    if (radius_px < 0) return;
    // Entirely off the surface: nothing to walk.
    if (centre.x_px + radius_px < 0 || centre.x_px - radius_px > last_column ||
        centre.y_px + radius_px < 0 || centre.y_px - radius_px > last_row) {
        return;
    }
    const auto plot = [&](long dx, long dy) {
        const long x = centre.x_px + dx;
        const long y = centre.y_px + dy;
        if (x >= 0 && x <= last_column && y >= 0 && y <= last_row) {
            surface.row(static_cast<int>(y))[x] = colour;
            surface.mark_row(static_cast<int>(y), static_cast<int>(x), static_cast<int>(x) + 1);
        }
    };
    // Midpoint circle: walk one octant from (r, 0) and mirror it eight ways.
    long x = radius_px;
    long y = 0;
    long error = 1 - radius_px;
    while (x >= y) {
        plot(x, y), plot(y, x), plot(-y, x), plot(-x, y);
        plot(-x, -y), plot(-y, -x), plot(y, -x), plot(x, -y);
        ++y;
        if (error < 0) {
            error += 2 * y + 1;
        } else {
            --x;
            error += 2 * (y - x) + 1;
        }
    }
}

void paint_region_px(Surface& surface, PixelPoint start, Colour fill, Colour border) {
    if (start.x_px < 0 || start.x_px > last_column || start.y_px < 0 || start.y_px > last_row) {
        return;
    }
    // When fill and border differ, a filled pixel is still fillable by colour,
    // so remember where the fill has been.
    std::vector<bool> visited;
    if (fill != border) visited.assign(std::size_t{Surface::width} * Surface::height, false);
    const auto fillable = [&](int x, int y) {
        if (surface.row(y)[x] == border) return false;
        return fill == border || !visited[std::size_t(y) * Surface::width + x];
    };

    struct Seed {
        int x, y;
    };
    std::vector<Seed> stack{{static_cast<int>(start.x_px), static_cast<int>(start.y_px)}};
    while (!stack.empty()) {
        const Seed seed = stack.back();
        stack.pop_back();
        if (!fillable(seed.x, seed.y)) continue;
        int left = seed.x;
        int right = seed.x;
        while (left > 0 && fillable(left - 1, seed.y)) --left;
        while (right < last_column && fillable(right + 1, seed.y)) ++right;
        Colour* row = surface.row(seed.y);
        std::fill(row + left, row + right + 1, fill);
        surface.mark_row(seed.y, left, right + 1);
        if (!visited.empty()) {
            const std::size_t base = std::size_t(seed.y) * Surface::width;
            std::fill(visited.begin() + base + left, visited.begin() + base + right + 1, true);
        }
        // One seed for each run of fillable pixels just above and just below.
        for (const int y : {seed.y - 1, seed.y + 1}) {
            if (y < 0 || y > last_row) continue;
            bool in_run = false;
            for (int x = left; x <= right; ++x) {
                const bool open = fillable(x, y);
                if (open && !in_run) stack.push_back({x, y});
                in_run = open;
            }
        }
    }
}

void draw_text_cell(Surface& surface, int row, int column, unsigned char code, Colour colour) {
    constexpr int cell_width = 8;
    constexpr int cell_height = 16;
    if (row < 1 || row > Surface::height / cell_height || column < 1 ||
        column > Surface::width / cell_width) {
        return;
    }
    const Glyph& rows = glyph(code);
    const int left = (column - 1) * cell_width;
    const int top = (row - 1) * cell_height;
    surface.mark_changed({left, top, left + cell_width, top + cell_height});
    static_assert(sizeof(Colour) == 1 && cell_width == 8, "a cell's row is one 64-bit word of colours");
    const std::uint64_t ink = 0x0101010101010101u * colour;
    for (int y = 0; y < cell_height; ++y) {
        const std::uint64_t row_pixels = glyph_row_masks[rows[y]] & ink;
        std::memcpy(surface.row(top + y) + left, &row_pixels, sizeof row_pixels);
    }
}

}  // namespace veludra
