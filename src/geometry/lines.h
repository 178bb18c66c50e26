// Straight lines a*x + b*y + c = 0 in window units, kept as whatever multiple
// the routine that made them computed (never normalised). Each routine writes
// an outcome flag (1 success); on failure the outputs it names stay untouched.
#pragma once

#include "screen/point.h"

namespace veludra {

struct Line {
    float a = 0;
    float b = 0;
    float c = 0;
    friend bool operator==(const Line&, const Line&) = default;
};

// flag 1 and a = y2 - y1, b = x1 - x2, c = (x2 - x1)*y1 - (y2 - y1)*x1;
// flag 0 for two equal points, line untouched.
void line_through_points(Point p1, Point p2, Line& line, float& flag);

// flag 1 and the meeting point; 0 for parallel lines, -1 for the same line;
// meeting untouched unless 1.
void intersect_lines(const Line& first, const Line& second, Point& meeting, float& flag);

// Rewrites line in place as its perpendicular through p; flag 0 (line
// unchanged) for a degenerate line.
void perpendicular_through_point(Line& line, Point p, float& flag);

// The two points where the line meets y = 299 and y = -301 (x = 599 and
// x = -201 for a horizontal line); flag 0 for a degenerate line, ends untouched.
void line_across_window(const Line& line, Point& first_end, Point& second_end, float& flag);

}  // namespace veludra
