#pragma once

namespace veludra {

// A point in window units (the lessons' logical coordinates, y up).
struct Point {
    float x = 0;
    float y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// A point on the surface, in pixels (y down). Far-off values are allowed: the
// primitives clip.
struct PixelPoint {
    long x_px = 0;
    long y_px = 0;
    friend bool operator==(const PixelPoint&, const PixelPoint&) = default;
};

}  // namespace veludra
