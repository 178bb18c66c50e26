// Third criterion of congruence: three given sides fix a triangle. A pass
// draws the three sides at the top, waits (first pass only), slides them down
// onto the base line, and then finds the third vertex as a compass would:
// side 2 turns about B leaving a dotted arc, side 1 turns about A leaving
// another, and side 2 turns once more until it meets side 1 at C. The base
// angles come from the law of cosines; they are printed on row 1 and give C.
#include <cmath>
#include <string_view>

#include "geometry/angles.h"
#include "geometry/animation.h"
#include "lessons/congruence_lessons.h"
#include "lessons/criterion_passes.h"

namespace veludra {

namespace {

struct GivenSide {
    std::string_view label;
    int label_row;
    float length;
    int colour;
    Point data_start;  // left end of the data segment, beside the label
    Point slide_end;   // where the left end of its copy comes to rest
};

// Side 3 becomes the base AB; side 2 is turned about B, side 1 about A.
constexpr GivenSide Side1{" 1° lato :", 2, 300, 14, {-80, 270}, {-300, -200}};
constexpr GivenSide Side2{" 2° lato :", 4, 250, 11, {-80, 230}, {400, -200}};
constexpr GivenSide Side3{" 3° lato :", 6, 400, 15, {-80, 190}, {0, -200}};

constexpr Point A{0, -200};
constexpr Point B{A.x + Side3.length, A.y};

constexpr float SweepStep = 0.01f;
constexpr float SweepPause_s = 0.05f;
constexpr int ArcDotColour = 3;
constexpr float SweepOneEnd = 3.0416f;
constexpr float SweepThreeStart = 3.0916f;

// A side turning about one end of the base. Its free end runs on the circle
// about the vertex, but the line shown starts at the pivot, two units above
// the base and beyond its end, so that drawing and erasing the turning side
// never cuts the base line.
struct TurningSide {
    Point vertex;
    Point pivot;
    float length;
    int colour;
    // Side 2 (about B) is shown only while its free end lies left of the
    // window's right edge, side 1 (about A) only right of the left edge.
    bool about_right_end;
};

constexpr TurningSide TurningSide2{B, {B.x + 2, B.y + 2}, Side2.length, Side2.colour, true};
constexpr TurningSide TurningSide1{A, {A.x - 2, A.y + 2}, Side1.length, Side1.colour, false};

enum class ArcDots { no, yes };

void draw_given_side(Screen& screen, const GivenSide& side) {
    screen.locate(side.label_row, 1);
    screen.print_text(side.label, LineEnd::yes);
    screen.draw_line(side.data_start,
                     {float(double(side.data_start.x) + side.length), side.data_start.y},
                     side.colour);
}

void draw_given_sides(Screen& screen) {
    draw_given_side(screen, Side1);
    draw_given_side(screen, Side2);
    draw_given_side(screen, Side3);
}

void slide_onto_base_line(Screen& screen, const GivenSide& side) {
    slide_segment_along_line(screen, side.data_start, side.slide_end, side.length, side.colour);
}

// The angle between the sides `adjacent` and `base` of the triangle whose
// third side is `opposite`, by the law of cosines. The arctangent covers only
// acute angles; an obtuse one (opposite² > adjacent² + base²) is pi plus the
// negative arctangent. A right angle, whose cosine is 0, is pi / 2.
float base_angle(float adjacent, float base, float opposite) {
    const float cosine =
        float((double(adjacent) * adjacent + (double(base) * base - double(opposite) * opposite)) /
              (double(adjacent) * 2 * base));
    if (cosine == 0) return float(double(Pi) / 2);
    float angle = float(std::atan(std::sqrt(1 - double(cosine) * cosine) / cosine));
    if (std::sqrt(double(adjacent) * adjacent + double(base) * base) < opposite) {
        angle = float(double(Pi) + angle);
    }
    return angle;
}

Point free_end(const TurningSide& side, float t) {
    return {float(side.vertex.x + double(side.length) * std::cos(double(t))),
            float(side.vertex.y + double(side.length) * std::sin(double(t)))};
}

bool in_view(const TurningSide& side, Point end) {
    return side.about_right_end ? end.x < 600 : end.x > -200;
}

// A counted loop on the single-precision angle t: the test comes before each
// step and t moves by `step` after it, rounded to single precision. The sweep
// returns the first t that fails the test, one step beyond the last, where
// the caller lets the side rest. A step whose free end is out of view is not
// drawn and costs no time.
float sweep(Screen& screen, const TurningSide& side, float start, float step, float limit,
            ArcDots dots) {
    const auto running = [&](float t) { return step > 0 ? t <= limit : t >= limit; };
    float t = start;
    for (; running(t); t = float(double(t) + step)) {
        const Point end = free_end(side, t);
        if (!in_view(side, end)) continue;
        screen.draw_line(side.pivot, end, side.colour);
        screen.pause_seconds(SweepPause_s);
        screen.draw_line(side.pivot, end, 0);
        if (dots == ArcDots::yes) screen.plot_point(end, ArcDotColour);
    }
    return t;
}

void rest(Screen& screen, const TurningSide& side, float t, int colour) {
    screen.draw_line(side.pivot, free_end(side, t), colour);
}

void build_triangle(Screen& screen) {
    slide_onto_base_line(screen, Side3);
    slide_onto_base_line(screen, Side2);
    slide_onto_base_line(screen, Side1);

    const float alpha = base_angle(Side1.length, Side3.length, Side2.length);
    const float beta = base_angle(Side2.length, Side3.length, Side1.length);

    screen.draw_line(A, B, Side3.colour);
    screen.draw_line(B, {float(double(B.x) + Side2.length), B.y}, 0);

    const float t1 = sweep(screen, TurningSide2, 0, SweepStep, SweepOneEnd, ArcDots::yes);
    rest(screen, TurningSide2, t1, TurningSide2.colour);

    screen.draw_line(A, {float(double(A.x) - Side1.length), A.y}, 0);
    const float t2 = sweep(screen, TurningSide1, Pi, -SweepStep, alpha, ArcDots::yes);
    rest(screen, TurningSide1, t2, TurningSide1.colour);

    rest(screen, TurningSide2, t1, 0);
    const float t3 = sweep(screen, TurningSide2, SweepThreeStart, -SweepStep,
                           float(double(Pi) - beta), ArcDots::no);
    rest(screen, TurningSide2, t3, TurningSide2.colour);

    // No colour is set: the readout takes the current colour, which is 0 in
    // the first pass (left by the key prompt before the construction), so the
    // angles show only from the second pass on, when it is still 15.
    screen.locate(1, 1);
    screen.print_number(alpha, NumberEnd::next_zone);
    screen.print_number(beta, NumberEnd::line_end);

    const Point c{float(A.x + double(Side1.length) * std::cos(double(alpha))),
                  float(A.y + double(Side1.length) * std::sin(double(alpha)))};
    screen.draw_line(A, c, Side1.colour);
    screen.draw_line(B, c, Side2.colour);
}

}  // namespace

void third_criterion_lesson(Screen& screen) {
    run_criterion_passes(screen, "3° CRITERIO DI UGUAGLIANZA dei triangoli",
                         [&] { draw_given_sides(screen); }, [&] { build_triangle(screen); });
}

}  // namespace veludra
