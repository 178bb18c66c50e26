// The rectangles a window sends its display for a change, free of any
// platform. The scaler hands over, top to bottom, each target row's span of
// pixels it rewrote; a row joins the rectangle above it when sending the
// pixels that the join adds costs less than a request of its own, and else
// starts a rectangle. So two lines far apart go as two thin rectangles and a
// slanting line as a staircase of small ones, never as the box around them.
#pragma once

#include <cstdint>
#include <vector>

#include "hosts/interactive/window_geometry.h"

namespace veludra {

class UpdateRects {
public:
    // What one request costs beside its pixels, and what each pixel costs,
    // in bytes sent.
    struct Costs {
        int request_bytes = 24;
        int pixel_bytes = 4;
    };
    // Beyond this many rectangles, neighbours are merged in pairs.
    static constexpr std::size_t max_rects = 128;

    explicit UpdateRects(Costs costs) : costs_(costs) {}

    // A row's span [left, right) at y; rows come in increasing y.
    void add_row(int y, int left, int right);
    void clear() { rects_.clear(); }

    const std::vector<PixelRect>& rects() const { return rects_; }
    bool empty() const { return rects_.empty(); }
    // The smallest rectangle around them all (empty when none).
    PixelRect bounds() const;
    std::int64_t area() const;
    // The bytes sent for the rectangles as they stand, at the costs given.
    std::int64_t bytes() const;

private:
    void push(const PixelRect& rect);

    Costs costs_;
    std::vector<PixelRect> rects_;
};

// The smallest rectangle around both; an empty one adds nothing.
PixelRect united(const PixelRect& a, const PixelRect& b);

}  // namespace veludra
