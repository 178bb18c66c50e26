#include "screen/window_mapping.h"

#include <algorithm>
#include <cmath>

#include "screen/surface.h"

namespace veludra {

namespace {

// Far beyond any surface, yet small enough that the primitives' integer
// arithmetic on differences of such values cannot overflow.
constexpr double pixel_limit = 1 << 24;

long nearest_pixel(double value) {
    if (std::isnan(value)) return static_cast<long>(pixel_limit);
    // std::nearbyint rounds halves to even in the default rounding mode.
    return static_cast<long>(std::nearbyint(std::clamp(value, -pixel_limit, pixel_limit)));
}

}  // namespace

WindowMapping::WindowMapping(float x1, float y1, float x2, float y2)
    : left_(std::min(x1, x2)), right_(std::max(x1, x2)), bottom_(std::min(y1, y2)),
      top_(std::max(y1, y2)) {}

WindowMapping::Exact WindowMapping::to_pixel_exact(Point p) const {
    // The last column and row are width - 1 and height - 1: the window's right
    // and bottom edges land on them, not one past.
    constexpr double last_column = Surface::width - 1;
    constexpr double last_row = Surface::height - 1;
    return {(double(p.x) - left_) * last_column / (double(right_) - left_),
            (double(top_) - p.y) * last_row / (double(top_) - bottom_)};
}

PixelPoint WindowMapping::round(Exact p) { return {nearest_pixel(p.x_px), nearest_pixel(p.y_px)}; }

PixelPoint WindowMapping::to_pixel(Point p) const { return round(to_pixel_exact(p)); }

long WindowMapping::to_pixels_across(float length) const {
    constexpr double last_column = Surface::width - 1;
    return nearest_pixel(double(length) * last_column / (double(right_) - left_));
}

}  // namespace veludra
