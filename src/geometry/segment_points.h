#pragma once

#include <string>

#include "screen/point.h"

namespace veludra {

// The y of the line through p1 and p2 at x = v (selector "y"), or its x at
// y = v (selector "x"), the selector compared in lower case. On failure
// (vertical line for "y", horizontal for "x", any other selector) the selector
// becomes "E" and the result is 0; on success it is left as written.
float coordinate_on_line(Point p1, Point p2, float v, std::string& selector);

// The point a fraction t of the way from a to b (t may lie outside 0..1); its
// y comes from the line's equation at the rounded x. A degenerate segment
// gives a.
Point point_along_segment(Point a, Point b, float t);

}  // namespace veludra
