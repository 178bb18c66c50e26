// Points on the line through two points, in single precision.
#include "geometry/segment_points.h"

#include <algorithm>
#include <cctype>

namespace veludra {

namespace {

std::string lower_case(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

}  // namespace

float coordinate_on_line(Point p1, Point p2, float v, std::string& selector) {
    const std::string wanted = lower_case(selector);
    if (wanted == "y" && p1.x != p2.x)
        return float(p1.y + ((double(v) - p1.x) * (double(p2.y) - p1.y)) / (double(p2.x) - p1.x));
    if (wanted == "x" && p1.y != p2.y)
        return float(p1.x + ((double(v) - p1.y) * (double(p2.x) - p1.x)) / (double(p2.y) - p1.y));
    // assign(1, 'E') rather than = "E": GCC 12 at -O2 warns falsely of an
    // overlapping copy in the literal's assignment.
    selector.assign(1, 'E');
    return 0;
}

Point point_along_segment(Point a, Point b, float t) {
    // The free coordinate is interpolated and rounded first; the other one
    // then comes from the line's equation at that rounded value, so the point
    // lies on the line as closely as single precision allows.
    if (a.x != b.x) {
        const float x = float(a.x + (double(b.x) - a.x) * t);
        std::string selector = "y";
        return {x, coordinate_on_line(a, b, x, selector)};
    }
    if (a.y != b.y) {
        const float y = float(a.y + (double(b.y) - a.y) * t);
        std::string selector = "x";
        return {coordinate_on_line(a, b, y, selector), y};
    }
    return a;
}

}  // namespace veludra
