// The line routines of the orthocentre lesson and the segment slide. Every
// value is held in single precision: each expression is evaluated in double
// and rounded to float where it is stored, except the two products of
// intersect_lines, which are rounded on their own before they are compared.
#include "geometry/lines.h"

namespace veludra {

void line_through_points(Point p1, Point p2, Line& line, float& flag) {
    if (p1.x == p2.x && p1.y == p2.y) {
        flag = 0;
        return;
    }
    flag = 1;
    line.a = float(double(p2.y) - p1.y);
    line.b = float(double(p1.x) - p2.x);
    line.c = float((double(p2.x) - p1.x) * p1.y - (double(p2.y) - p1.y) * p1.x);
}

void intersect_lines(const Line& first, const Line& second, Point& meeting, float& flag) {
    // p and q are compared as singles: two lines are parallel exactly when
    // their rounded cross products agree, never by a tolerance.
    const float p = float(double(first.a) * second.b);
    const float q = float(double(first.b) * second.a);
    if (p != q) {
        const float d = float(double(p) - q);
        const float x = float((double(first.b) * second.c - double(first.c) * second.b) / d);
        const float y = float((double(first.c) * second.a - double(first.a) * second.c) / d);
        meeting = {x, y};
        flag = 1;
        return;
    }
    // The same line when c is in the same ratio as b and as a. Comparing with
    // b alone would call any two vertical lines (b = 0) the same line.
    flag = 0;
    if (double(first.c) * second.b == double(second.c) * first.b &&
        double(first.c) * second.a == double(second.c) * first.a) {
        flag = -1;
    }
}

void perpendicular_through_point(Line& line, Point p, float& flag) {
    if (line.a == 0 && line.b == 0) {
        flag = 0;
        return;
    }
    flag = 1;
    const float new_a = -line.b;
    const float new_b = line.a;
    line.a = new_a;
    line.b = new_b;
    line.c = float(-(double(p.x) * new_a + double(p.y) * new_b));
}

void line_across_window(const Line& line, Point& first_end, Point& second_end, float& flag) {
    if (line.a == 0 && line.b == 0) {
        flag = 0;
        return;
    }
    // The edge lines lie one unit inside the top and right edges and one unit
    // outside the bottom and left ones. A line that is not horizontal always
    // meets the two horizontals (and a horizontal one the two verticals), so
    // both ends exist for every non-degenerate line; a segment between them
    // reaches from the top row of pixels past the bottom edge, and draw_line
    // clips whatever lies beyond the window.
    const bool horizontal = line.a == 0;
    const Line first_edge = horizontal ? Line{1, 0, -599} : Line{0, 1, -299};
    const Line second_edge = horizontal ? Line{1, 0, 201} : Line{0, 1, 301};

    flag = 1;
    float meeting_flag = 0;
    intersect_lines(line, first_edge, first_end, meeting_flag);
    if (meeting_flag == 0) flag = -1;
    intersect_lines(line, second_edge, second_end, meeting_flag);
    if (meeting_flag == 0) flag = -2;
}

}  // namespace veludra
