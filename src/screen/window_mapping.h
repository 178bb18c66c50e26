// The one place where window units become pixels.
#pragma once

#include "screen/point.h"

namespace veludra {

class WindowMapping {
public:
    // The window of the whole run: x from -200 (left) to 600 (right), y from
    // -300 (bottom) to 300 (top).
    WindowMapping() : WindowMapping(-200, 300, 600, -300) {}
    // Corners in any order; each pair is sorted.
    WindowMapping(float x1, float y1, float x2, float y2);

    // Nearest pixel, halves to even, products in double:
    // column = (x - left) * 639 / (right - left), row = (top - y) * 479 / (top - bottom).
    PixelPoint to_pixel(Point p) const;

    // The same position before rounding, for callers that must clip first.
    struct Exact {
        double x_px, y_px;
    };
    Exact to_pixel_exact(Point p) const;
    static PixelPoint round(Exact p);

    // A length across, in whole pixels (radius * 639 / width, nearest).
    long to_pixels_across(float length) const;

    float left() const { return left_; }
    float right() const { return right_; }
    float bottom() const { return bottom_; }
    float top() const { return top_; }

private:
    float left_, right_, bottom_, top_;
};

}  // namespace veludra
