// The lines that the angle moves should draw, worked out here from their
// descriptions so that the geometry's unit tests can compare a trace with
// them exactly (the lessons' runs are compared with their checked-in traces
// instead): each expression is evaluated in double and rounded to a
// single where a value is stored or handed to the screen, pi is the single
// 3.1416, and sin, cos and tan are taken of doubles. A fault of precision in
// the program (a step evaluated in float, a value rounded twice) moves some
// coordinate by a float step and shows as a mismatch.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "screen/point.h"
#include "support/trace_reading.h"

namespace veludra::testing {

inline constexpr float SinglePi = 3.1416f;

// degrees * 3.1416 / 180, rounded to a single.
inline float single_radians(float degrees) { return float(double(degrees) * SinglePi / 180); }

// The end of a ray of `length` from `vertex` at `radians`, each coordinate
// rounded once.
inline Point single_ray_end(Point vertex, float length, float radians) {
    return {float(double(vertex.x) + double(length) * std::cos(double(radians))),
            float(double(vertex.y) + double(length) * std::sin(double(radians)))};
}

// draw_angle_rays: the second ray drawn from its end into the vertex, then
// the first ray out of the vertex. The second ray's angle is the opening in
// radians plus the rounded direction in radians, the sum rounded once.
inline std::vector<DrawnLine> angle_ray_lines(Point vertex, float opening_deg, float direction_deg,
                                              float length, int colour) {
    const float first = single_radians(direction_deg);
    const float second = float(double(opening_deg) * SinglePi / 180 + double(first));
    return {DrawnLine{single_ray_end(vertex, length, second), vertex, colour},
            DrawnLine{vertex, single_ray_end(vertex, length, first), colour}};
}

// One position of animate_angle: its vertex and its first ray's direction.
struct AnglePosition {
    Point vertex;
    float direction_deg;
};

// The positions of steps 1 to 20 of animate_angle: the step sizes (a
// twentieth of each difference) are stored, and each position is step i
// times the step size plus the start.
inline std::vector<AnglePosition> angle_move_positions(Point target, float target_direction_deg,
                                                       Point start, float start_direction_deg) {
    const float dx = float((double(target.x) - double(start.x)) / 20);
    const float dy = float((double(target.y) - double(start.y)) / 20);
    const float dd = float((double(target_direction_deg) - double(start_direction_deg)) / 20);
    std::vector<AnglePosition> positions;
    for (int i = 1; i <= 20; ++i) {
        positions.push_back({{float(i * double(dx) + double(start.x)),
                              float(i * double(dy) + double(start.y))},
                             float(i * double(dd) + double(start_direction_deg))});
    }
    return positions;
}

// Every line of animate_angle in order: for each step the angle drawn and then
// erased in colour 0, and at the end the angle left drawn at step 20.
inline std::vector<DrawnLine> angle_move_lines(Point target, float target_direction_deg,
                                               Point start, float start_direction_deg,
                                               float opening_deg, float length, int colour) {
    std::vector<DrawnLine> lines;
    const auto add = [&](const AnglePosition& at, int in_colour) {
        for (const DrawnLine& line :
             angle_ray_lines(at.vertex, opening_deg, at.direction_deg, length, in_colour)) {
            lines.push_back(line);
        }
    };
    const auto positions =
        angle_move_positions(target, target_direction_deg, start, start_direction_deg);
    for (const AnglePosition& at : positions) {
        add(at, colour);
        add(at, 0);
    }
    add(positions.back(), colour);
    return lines;
}

// The first of the lines from `from` on that differs from `expected`, as a
// message for a failed check; "" when they all agree.
inline std::string first_mismatch(const std::vector<DrawnLine>& actual, std::size_t from,
                                  const std::vector<DrawnLine>& expected) {
    if (actual.size() < from + expected.size()) return "too few lines";
    for (std::size_t k = 0; k < expected.size(); ++k) {
        if (!(actual[from + k] == expected[k])) {
            return "line " + std::to_string(from + k) + " is " +
                   ::testing::PrintToString(actual[from + k]) + ", expected " +
                   ::testing::PrintToString(expected[k]);
        }
    }
    return "";
}

}  // namespace veludra::testing
