// Second criterion of congruence: one side and the two angles adjacent to it
// fix a triangle. A pass draws the given side and angles at the top, waits
// (first pass only), then builds on the blue base line: the side slides down
// onto AB, each angle travels to its end of AB (AB is redrawn after each, as
// the erased copies blank it), and the other two sides are traced out of A
// and B along the angles' rays until each has run past the other.
#include <cmath>

#include "geometry/angles.h"
#include "geometry/animation.h"
#include "lessons/congruence_lessons.h"
#include "lessons/criterion_passes.h"

namespace veludra {

namespace {

constexpr int Blue = 1;
constexpr float TracePause_s = 0.2f;

struct SecondCriterionData {
    float side = 400;  // AB
    int side_colour = 14;
    float first_angle_deg = 36;  // at A
    int first_colour = 11;
    float second_angle_deg = 64;  // at B
    int second_colour = 15;
    float first_angle_rad = degrees_to_radians(first_angle_deg);
    float second_angle_rad = degrees_to_radians(second_angle_deg);
    float ray_length = 100;
    Point a{0, -200};
    Point b{a.x + side, a.y};
    float trace_step = float(double(side) / 20);
    // Each traced side stops once it has risen this many times as high as the
    // other side's line at the same x, well past their crossing.
    float overshoot = 1.2f;
    // Where the given data stand: the side on the centre line of text row 2,
    // the angles just above row 6.
    Point side_given{-80, 270};
    Point first_given{-50, 190};
    Point second_given{350, 190};
};

void draw_given_data(Screen& screen, const SecondCriterionData& data) {
    screen.locate(2, 1);
    screen.print_text(" lato :", LineEnd::yes);
    screen.draw_line(data.side_given,
                     {float(double(data.side_given.x) + data.side), data.side_given.y},
                     data.side_colour);
    screen.locate(6, 1);
    screen.print_text(" 1° angolo :", LineEnd::yes);
    draw_angle_rays(screen, data.first_given, data.first_angle_deg, 0, data.ray_length,
                    data.first_colour);
    screen.locate(6, 41);
    screen.print_text(" 2° angolo :", LineEnd::yes);
    draw_angle_rays(screen, data.second_given, data.second_angle_deg, 0, data.ray_length,
                    data.second_colour);
}

void redraw_side(Screen& screen, const SecondCriterionData& data) {
    screen.draw_line(data.a, {float(double(data.a.x) + data.side), data.a.y}, data.side_colour);
}

// Traces the side from A in pieces of 20 units of x, each drawn from the end
// of the one before, until its height reaches overshoot times the height of
// B's side at the same x. C itself is never computed.
void trace_side_from_a(Screen& screen, const SecondCriterionData& data) {
    const double tan_first = std::tan(double(data.first_angle_rad));
    const double tan_second = std::tan(double(data.second_angle_rad));
    screen.plot_point(data.a);
    float u = 0;
    float h = 0;
    do {
        u = float(double(u) + data.trace_step);
        h = float(u * tan_first);
        screen.draw_line({float(double(data.a.x) + u), float(double(data.a.y) + h)},
                         data.first_colour);
        screen.pause_seconds(TracePause_s);
    } while (h < double(data.overshoot) * (double(data.side) - u) * tan_second);
}

// The same from B, stepping u back from the length of AB.
void trace_side_from_b(Screen& screen, const SecondCriterionData& data) {
    const double tan_first = std::tan(double(data.first_angle_rad));
    const double tan_second = std::tan(double(data.second_angle_rad));
    screen.plot_point({float(double(data.a.x) + data.side), data.a.y});
    float u = data.side;
    float h = 0;
    do {
        u = float(double(u) - data.trace_step);
        h = float((double(data.side) - u) * tan_second);
        screen.draw_line({float(double(data.a.x) + u), float(double(data.a.y) + h)},
                         data.second_colour);
        screen.pause_seconds(TracePause_s);
    } while (h < double(data.overshoot) * u * tan_first);
}

void build_triangle(Screen& screen, const SecondCriterionData& data) {
    screen.draw_line({-200, data.a.y}, {600, data.a.y}, Blue);
    slide_segment_along_line(screen, data.side_given, data.a, data.side, data.side_colour);
    // Each move's last erasure blanks AB under the angle's first ray.
    animate_angle(screen, data.a, 0, data.first_given, 0, data.first_angle_deg,
                  data.ray_length, data.first_colour);
    redraw_side(screen, data);
    animate_angle(screen, data.b, float(180 - double(data.second_angle_deg)), data.second_given,
                  0, data.second_angle_deg, data.ray_length, data.second_colour);
    redraw_side(screen, data);
    trace_side_from_a(screen, data);
    trace_side_from_b(screen, data);
}

}  // namespace

void second_criterion_lesson(Screen& screen) {
    const SecondCriterionData data;
    run_criterion_passes(
        screen, "2° CRITERIO DI UGUAGLIANZA dei triangoli",
        [&] { draw_given_data(screen, data); }, [&] { build_triangle(screen, data); });
}

}  // namespace veludra
