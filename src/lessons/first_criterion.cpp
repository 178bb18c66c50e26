// First criterion of congruence: two sides and the included angle fix a
// triangle. A pass draws the given sides and angle at the top, waits (first
// pass only), then builds the triangle on the blue base line: the angle
// travels to A, the first side slides down onto AB, the second side swings
// onto the angle's second ray as AC, and the third side grows from C to B.
#include <cmath>

#include "geometry/angles.h"
#include "geometry/animation.h"
#include "geometry/segment_points.h"
#include "lessons/congruence_lessons.h"
#include "lessons/criterion_passes.h"
#include "lessons/move_segment.h"

namespace veludra {

namespace {

constexpr int SwingSteps = 20;
constexpr float SwingPause_s = 0.5f;
constexpr int ThirdSideSteps = 20;
constexpr float ThirdSidePause_s = 0.2f;

constexpr int Blue = 1;

struct FirstCriterionData {
    float first_side = 400;  // AB
    int first_colour = 14;
    float second_side = 250;  // AC
    int second_colour = 11;
    float angle_deg = 64;  // at A
    float angle_rad = degrees_to_radians(angle_deg);
    int angle_colour = 15;
    float ray_length = 100;
    Point a{0, -200};
    Point b{a.x + first_side, a.y};
    // Where the given data stand: the sides on the centre lines of text rows
    // 2 and 6, the angle at the right of row 6.
    Point first_given{-80, 270};
    Point second_given{-80, 190};
    Point angle_given{400, 190};
    // The swinging copy of the second side starts 30 units right of the given
    // one, so that the given side stays untouched.
    Point swing_from{-50, 190};
};

void draw_given_data(Screen& screen, const FirstCriterionData& data) {
    screen.locate(2, 1);
    screen.print_text(" 1° lato :", LineEnd::yes);
    screen.draw_line(data.first_given,
                     {float(double(data.first_given.x) + data.first_side), data.first_given.y},
                     data.first_colour);
    screen.locate(6, 1);
    screen.print_text(" 2° lato :", LineEnd::yes);
    screen.draw_line(data.second_given,
                     {float(double(data.second_given.x) + data.second_side), data.second_given.y},
                     data.second_colour);
    screen.locate(6, 50);
    screen.print_text("angolo :", LineEnd::yes);
    draw_angle_rays(screen, data.angle_given, data.angle_deg, 0, data.ray_length,
                    data.angle_colour);
}

// The third side grows from C in 21 lines to B; nothing is erased.
void grow_third_side(Screen& screen, const FirstCriterionData& data) {
    const Point c{float(data.a.x + double(data.second_side) * std::cos(double(data.angle_rad))),
                  float(data.a.y + double(data.second_side) * std::sin(double(data.angle_rad)))};
    const Point b{float(double(data.a.x) + data.first_side), data.a.y};
    for (int k = 0; k <= ThirdSideSteps; ++k) {
        const float x = float(c.x + k * (double(b.x) - c.x) / ThirdSideSteps);
        const float y =
            float(c.y + (double(x) - c.x) * (double(b.y) - c.y) / (double(b.x) - c.x));
        screen.draw_line(c, {x, y}, data.second_colour);
        screen.pause_seconds(ThirdSidePause_s);
    }
}

void build_triangle(Screen& screen, const FirstCriterionData& data) {
    screen.draw_line({-200, data.a.y}, {600, data.a.y}, Blue);
    animate_angle(screen, data.a, 0, data.angle_given, 0, data.angle_deg, data.ray_length,
                  data.angle_colour);
    slide_segment_along_line(screen, data.first_given, data.a, data.first_side,
                             data.first_colour);
    Point c;
    move_segment_onto_ray(screen, data.swing_from,
                          {float(double(data.swing_from.x) + data.second_side), data.swing_from.y},
                          data.a, c, data.angle_deg, data.second_colour);
    grow_third_side(screen, data);
}

}  // namespace

void move_segment_onto_ray(Screen& screen, Point first_end, Point second_end, Point vertex,
                           Point& landing, float direction_deg, int colour) {
    const double dx = double(second_end.x) - first_end.x;
    const double dy = double(second_end.y) - first_end.y;
    const float length = float(std::sqrt(dx * dx + dy * dy));
    if (direction_deg != LandingGiven) {
        const float direction_rad = degrees_to_radians(direction_deg);
        landing = {float(vertex.x + double(length) * std::cos(double(direction_rad))),
                   float(vertex.y + double(length) * std::sin(double(direction_rad)))};
    }
    Point p = first_end;
    Point q = second_end;
    // t = 0 is the segment where the caller left it: never drawn or erased.
    for (int i = 1; i <= SwingSteps; ++i) {
        const float t = float(double(i) / SwingSteps);
        p = point_along_segment(first_end, vertex, t);
        q = point_along_segment(second_end, landing, t);
        screen.draw_line(p, q, colour);
        screen.pause_seconds(SwingPause_s);
        screen.draw_line(p, q, 0);
    }
    screen.draw_line(p, q, colour);
}

void first_criterion_lesson(Screen& screen) {
    const FirstCriterionData data;
    run_criterion_passes(
        screen, "1° CRITERIO DI UGUAGLIANZA dei triangoli",
        [&] { draw_given_data(screen, data); }, [&] { build_triangle(screen, data); });
}

}  // namespace veludra
