/*
 * Moves a triangle's apex along the parabola and draws what surrounds each position. A lesson
 * draws at apex(), waits in await_choice, erases with the same vertices, and only then calls
 * advance().
 */
#include "centres/apex_walk.h"

#include "screen/keys.h"
#include "shell/parabola.h"

namespace veludra::centres {

namespace {

constexpr float first_apex_x = 150;
constexpr float turning_apex_x = 525;
constexpr float steps_to_turning = 50;
constexpr float right_limit = 590;
constexpr float left_limit = 10;

}  // namespace

// The step, (525 - 150) / 50 = 7.5, is a multiple of one half, so every apex
// x from 150 on (15 to 585) is exact in single precision and the walk never
// drifts, however long it runs.
ApexWalk::ApexWalk()
    : x_(first_apex_x),
      step_(float((double(turning_apex_x) - first_apex_x) / steps_to_turning)),
      marker_radius_(float(double(step_) / 2)) {}

Point ApexWalk::apex() const { return {x_, parabola_y(x_)}; }

void ApexWalk::advance() {
    x_ = float(double(x_) + step_);
    // From 585 a step of 7.5 gives 592.5, past 590, so the step turns negative and x returns to
    // 585.
    if (x_ > right_limit) {
        step_ = -step_;
        x_ = float(double(x_) + step_);
    }
    if (x_ < left_limit) {
        step_ = -step_;
        x_ = float(double(x_) + step_);
    }
}

void print_key_texts(Screen& screen) {
    screen.locate(20, 1);
    screen.print_text("Esc => termina", LineEnd::no);
    screen.locate(21, 1);
    screen.print_text(" -  => carbia direz.", LineEnd::yes);
    screen.locate(22, 1);
    screen.print_text("altro => continua", LineEnd::yes);
    screen.locate(23, 1);
    screen.print_text("che fare ?", LineEnd::yes);
}

void draw_triangle(Screen& screen, const Vertices& vertices, Ink ink) {
    screen.plot_point(vertices[0]);
    for (int i = 1; i <= 3; ++i) {
        screen.draw_line(vertices[i], ink == Ink::sides ? side_colour[i] : 0);
    }
}

Choice await_choice(Screen& screen, ApexWalk& walk) {
    screen.locate(23, 13);
    // An empty string means no key yet, so the loop polls until one comes.
    std::string key;
    while (key.empty()) key = screen.read_key();
    if (key == KeyEsc) return Choice::leave;
    // Only the sign changes here; the next advance() moves x, say from 150 to 142.5.
    if (key == "-") walk.reverse();
    return Choice::go_on;
}

void leave_dot(Screen& screen, Point centre, float radius) {
    // The ring is redrawn first because erasing may have cut it, and the fill needs a closed
    // border in marker_colour.
    screen.draw_circle(centre, radius, marker_colour);
    screen.paint_region(centre, marker_colour, marker_colour);
}

}  // namespace veludra::centres
