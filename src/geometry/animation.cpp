// The angle and segment moves of the construction lessons. Every move is drawn,
// paused on the clock and erased by drawing it again in colour 0; only the
// final position stays. Each expression is evaluated in double and rounded to
// float where it is stored or handed to the screen.
#include "geometry/animation.h"

#include <cmath>

#include "geometry/angles.h"
#include "geometry/lines.h"

namespace veludra {

namespace {

constexpr int AngleSteps = 20;
constexpr float AngleStepPause_s = 0.5f;

constexpr float SlideStep = 5;
constexpr float SlidePause_s = 0.05f;

// The centre lines of text rows 2, 4 and 6, where the lessons draw their given
// segments. A copy drawn and erased within one unit of such a line would lie
// on the given segment's pixel rows and its erasure would cut a gap into it.
constexpr float ProtectedHeights[] = {270, 230, 190};
constexpr float ProtectionTolerance = 1;


Point ray_end(Point vertex, float length, float radians) {
    return {float(vertex.x + double(length) * std::cos(double(radians))),
            float(vertex.y + double(length) * std::sin(double(radians)))};
}

bool is_protected(float height) {
    for (const float protected_height : ProtectedHeights) {
        if (std::fabs(double(height) - protected_height) <= ProtectionTolerance) return true;
    }
    return false;
}

}  // namespace

void draw_angle_rays(Screen& screen, Point vertex, float opening_deg, float direction_deg,
                     float ray_length, int colour) {
    const float first = degrees_to_radians(direction_deg);
    const float second = float(double(opening_deg) * Pi / 180 + first);
    const Point first_end = ray_end(vertex, ray_length, first);
    const Point second_end = ray_end(vertex, ray_length, second);
    screen.draw_line(second_end, vertex, colour);
    screen.draw_line(first_end, colour);
}

void animate_angle(Screen& screen, Point target, float target_direction_deg, Point start,
                   float start_direction_deg, float opening_deg, float ray_length, int colour) {
    const float step_x = float((double(target.x) - start.x) / AngleSteps);
    const float step_y = float((double(target.y) - start.y) / AngleSteps);
    const float step_direction =
        float((double(target_direction_deg) - start_direction_deg) / AngleSteps);

    Point vertex = start;
    float direction_deg = start_direction_deg;
    // Step 0 is the caller's given angle: it is neither drawn nor erased here.
    for (int i = 1; i <= AngleSteps; ++i) {
        vertex = {float(i * double(step_x) + start.x), float(i * double(step_y) + start.y)};
        direction_deg = float(i * double(step_direction) + start_direction_deg);
        draw_angle_rays(screen, vertex, opening_deg, direction_deg, ray_length, colour);
        screen.pause_seconds(AngleStepPause_s);
        draw_angle_rays(screen, vertex, opening_deg, direction_deg, ray_length, 0);
    }
    draw_angle_rays(screen, vertex, opening_deg, direction_deg, ray_length, colour);
}

// The left end steps 5 units along x (or, on a vertical path, along y) from
// path_start while it has not passed path_end, both ends included, so the
// stepping visits floor(distance / 5) + 1 positions. A position whose height
// lies within one unit of a protected height is skipped, without a pause.
// The segment then stays at the last drawn position; when every position was
// skipped it stays at the last position visited, which is path_end whenever
// the distance is a multiple of 5.
void slide_segment_along_line(Screen& screen, Point path_start, Point path_end, float length,
                              int colour) {
    Line path;
    float flag = 0;
    line_through_points(path_start, path_end, path, flag);
    if (flag != 1) return;

    const bool vertical = path.b == 0;
    const float from = vertical ? path_start.y : path_start.x;
    const float to = vertical ? path_end.y : path_end.x;
    const float step = to >= from ? SlideStep : -SlideStep;

    const auto position_at = [&](float along) -> Point {
        if (vertical) return {path_start.x, along};
        return {along, float((-double(path.a) * along - path.c) / path.b)};
    };
    const auto draw_at = [&](Point left_end, int segment_colour) {
        screen.draw_line(left_end, {float(double(left_end.x) + length), left_end.y},
                         segment_colour);
    };

    Point last_visited = path_start;
    Point last_drawn{};
    bool drawn_any = false;
    for (float along = from; step > 0 ? along <= to : along >= to;
         along = float(double(along) + step)) {
        const Point left_end = position_at(along);
        last_visited = left_end;
        if (is_protected(left_end.y)) continue;
        draw_at(left_end, colour);
        screen.pause_seconds(SlidePause_s);
        draw_at(left_end, 0);
        last_drawn = left_end;
        drawn_any = true;
    }
    draw_at(drawn_any ? last_drawn : last_visited, colour);
}

}  // namespace veludra
