// Three angles are no criterion of congruence. The lesson shows three angles
// whose sum is 180°, brings them together into a straight angle, builds a
// triangle with them and then, at each further key, the triangle again at
// another size: the sizes swing between 200 and 480 and back. Each key moves
// the lesson on by one phase; Esc goes back to the first phase, and Esc there
// returns to the menu.
#include <cmath>
#include <string>
#include <string_view>
#include <utility>

#include "geometry/angles.h"
#include "geometry/animation.h"
#include "lessons/congruence_lessons.h"
#include "screen/keys.h"
#include "shell/key_prompt.h"

namespace veludra {

namespace {

struct GivenAngle {
    std::string_view label;
    int label_column;  // on row 6
    Point display_vertex;
    float opening_deg;
    int colour;
    float meeting_direction_deg;   // its place in the straight angle
    float triangle_direction_deg;  // its first ray at its vertex of the triangle
};

// Angle 1 stands at A, angle 3 at B and angle 2 at C.
constexpr GivenAngle Angle1{" 1° angolo :", 1, {-180, 210}, 36, 11, 0, 0};
constexpr GivenAngle Angle2{" 2° angolo :", 36, {100, 210}, 80, 14, 36, 36 + 180};
constexpr GivenAngle Angle3{" 3° angolo :", 61, {400, 210}, 64, 15, 36 + 80, 180 - 64};

constexpr float DataRayLength = 100;
constexpr float TriangleRayLength = 50;
constexpr Point MeetingPoint{200, -200};
constexpr Point A{0, -200};

constexpr float FirstSize = 200;
constexpr float FirstSizeStep = 40;

constexpr int PromptRow = 30;
constexpr int PromptColumn = 16;
constexpr int PromptColour = 7;

// The three prompts are 62 characters long, so that "batti un tasto" always
// starts at column 40 and the key prompt's marker (column 56) falls in the
// blanks after it.
constexpr std::string_view FirstPrompt =
    "                        batti un tasto     (ESC per terminare)";
constexpr std::string_view BuildOnePrompt =
    "     per costruirne uno batti un tasto     (ESC per terminare)";
constexpr std::string_view BuildAnotherPrompt =
    "per costruirne un altro batti un tasto     (ESC per terminare)";
static_assert(FirstPrompt.size() == 62 && BuildOnePrompt.size() == 62 &&
              BuildAnotherPrompt.size() == 62);
// Clears the prompt line from column 16 to column 79.
constexpr std::string_view BlankPromptLine =
    "                                                                ";
static_assert(BlankPromptLine.size() == 64);

// The phases "0ª" to "3ª", in their order: the data screen; the angles
// meeting; the first triangle; every further triangle.
enum class Phase { data, angles_meet, first_triangle, next_triangle };

Phase next_phase(Phase phase) {
    switch (phase) {
        case Phase::data: return Phase::angles_meet;
        case Phase::angles_meet: return Phase::first_triangle;
        case Phase::first_triangle:
        case Phase::next_triangle: return Phase::next_triangle;
    }
    return Phase::next_triangle;
}

// The triangle of the given angles on AB, with AB of length `size`: B lies on
// the base line, and C follows from the law of sines (AC = size · sin B /
// sin C, at the angle of A above the base).
struct Triangle {
    float size = FirstSize;
    float size_step = FirstSizeStep;
    Point b;
    Point c;
};

Point vertex_b(float size) { return {float(double(A.x) + size), A.y}; }

Point vertex_c(float size) {
    const double at_a = degrees_to_radians(Angle1.opening_deg);
    const double at_b = degrees_to_radians(Angle3.opening_deg);
    const double at_c = degrees_to_radians(Angle2.opening_deg);
    return {float(A.x + size * std::sin(at_b) * std::cos(at_a) / std::sin(at_c)),
            float(A.y + size * std::sin(at_b) * std::sin(at_a) / std::sin(at_c))};
}

// The sizes run 200, 240, ..., 480, 440, ..., 200, 240, ...: a step that
// leaves 220..500 lands on the last size inside and turns the direction.
void next_size(Triangle& triangle) {
    triangle.size = float(double(triangle.size) + triangle.size_step);
    if (triangle.size < 220) {
        triangle.size = 200;
        triangle.size_step = -triangle.size_step;
    } else if (triangle.size > 500) {
        triangle.size = 440;
        triangle.size_step = -triangle.size_step;
    }
}

struct FillColours {
    int current = 11;   // the triangle being built
    int previous = 9;   // the triangle before it
};

Point point_between(Point from, Point step, int times) {
    return {float(from.x + double(times) * step.x), float(from.y + double(times) * step.y)};
}

Point centroid(Point p, Point q, Point r) {
    return {float((double(p.x) + q.x + r.x) / 3), float((double(p.y) + q.y + r.y) / 3)};
}

void draw_given_angle(Screen& screen, const GivenAngle& angle) {
    screen.locate(6, angle.label_column);
    screen.print_text(angle.label, LineEnd::yes);
    draw_angle_rays(screen, angle.display_vertex, angle.opening_deg, 0, DataRayLength,
                    angle.colour);
}

void draw_data_screen(Screen& screen) {
    screen.clear_screen();
    screen.set_color(15);
    screen.locate(29, 1);
    screen.print_text("non CRITERIO DI UGUAGLIANZA dei triangoli", LineEnd::no);
    draw_given_angle(screen, Angle1);
    draw_given_angle(screen, Angle2);
    draw_given_angle(screen, Angle3);
    screen.draw_line({-200, -200}, {600, -200}, 1);
}

void meet_in_straight_angle(Screen& screen, const GivenAngle& angle) {
    animate_angle(screen, MeetingPoint, angle.meeting_direction_deg, angle.display_vertex,
                  angle.meeting_direction_deg, angle.opening_deg, DataRayLength, angle.colour);
}

void move_to_triangle(Screen& screen, const GivenAngle& angle, Point vertex) {
    animate_angle(screen, vertex, angle.triangle_direction_deg, angle.display_vertex, 0,
                  angle.opening_deg, TriangleRayLength, angle.colour);
}

void move_vertex(Screen& screen, const GivenAngle& angle, Point from, Point to, int colour) {
    animate_angle(screen, to, angle.triangle_direction_deg, from, angle.triangle_direction_deg,
                  angle.opening_deg, TriangleRayLength, colour);
}

void draw_band_outline(Screen& screen, Point new_b, Point old_b, Point old_c, Point new_c,
                       int colour) {
    screen.draw_line(new_b, old_b, colour);
    screen.draw_line(old_c, colour);
    screen.draw_line(new_c, colour);
    screen.draw_line(new_b, colour);
}

// The band between the larger old triangle and the smaller new one is filled
// in the new colour and then blanked: outlining it in 0 and filling from the
// same inner point leaves it black.
void clear_band(Screen& screen, Point new_b, Point old_b, Point old_c, Point new_c, int colour) {
    const Point inside = centroid(old_c, new_b, new_c);
    draw_band_outline(screen, new_b, old_b, old_c, new_c, colour);
    screen.paint_region(inside, colour, colour);
    draw_band_outline(screen, new_b, old_b, old_c, new_c, 0);
    screen.paint_region(inside, 0, 0);
}

// Outlines the triangle and fills it from A towards BC in 20 bands of equal
// width, 0.2 s apart. Band i lies between the triangles similar to ABC at A
// with ratios (i - 1) / 20 and i / 20; it is outlined and then filled from
// the centroid of its corners A + (i - 1) dB, A + i dB and A + i dC.
void animate_triangle_fill(Screen& screen, Point a, Point b, Point c, int colour) {
    screen.draw_line(a, b, colour);
    screen.draw_line(b, c, colour);
    screen.draw_line(c, a, colour);
    const Point step_b{float((double(b.x) - a.x) / 20), float((double(b.y) - a.y) / 20)};
    const Point step_c{float((double(c.x) - a.x) / 20), float((double(c.y) - a.y) / 20)};
    for (int i = 1; i <= 20; ++i) {
        const Point on_ab = point_between(a, step_b, i);
        const Point on_ac = point_between(a, step_c, i);
        screen.draw_line(a, on_ab, colour);
        screen.draw_line(on_ac, colour);
        screen.draw_line(a, colour);
        screen.paint_region(centroid(point_between(a, step_b, i - 1), on_ab, on_ac), colour,
                            colour);
        screen.pause_seconds(0.2f);
    }
}

void first_triangle(Screen& screen, Triangle& triangle, const FillColours& fill) {
    triangle = Triangle{};
    triangle.b = vertex_b(triangle.size);
    triangle.c = vertex_c(triangle.size);
    move_to_triangle(screen, Angle1, A);
    move_to_triangle(screen, Angle3, triangle.b);
    move_to_triangle(screen, Angle2, triangle.c);
    animate_triangle_fill(screen, A, triangle.b, triangle.c, fill.current);
}

// Drawn over the picture on the screen: the angles at B and C move in the
// colour of the triangle before, and a smaller triangle first has the band
// between the two cleared.
void next_triangle(Screen& screen, Triangle& triangle, FillColours& fill) {
    const Triangle old = triangle;
    next_size(triangle);
    std::swap(fill.current, fill.previous);
    triangle.b = vertex_b(triangle.size);
    move_vertex(screen, Angle3, old.b, triangle.b, fill.previous);
    triangle.c = vertex_c(triangle.size);
    move_vertex(screen, Angle2, old.c, triangle.c, fill.previous);
    if (triangle.size < old.size) {
        clear_band(screen, triangle.b, old.b, old.c, triangle.c, fill.current);
    }
    animate_triangle_fill(screen, A, triangle.b, triangle.c, fill.current);
}

}  // namespace

void three_angles_lesson(Screen& screen) {
    Phase phase = Phase::data;
    // The fill colours live for the whole lesson: a restart does not reset
    // them, so the next first triangle takes whichever colour is current.
    FillColours fill;
    Triangle triangle;
    std::string_view prompt = FirstPrompt;
    for (;;) {
        if (phase < Phase::next_triangle) draw_data_screen(screen);
        switch (phase) {
            case Phase::data:
                break;
            case Phase::angles_meet:
                meet_in_straight_angle(screen, Angle1);
                meet_in_straight_angle(screen, Angle2);
                meet_in_straight_angle(screen, Angle3);
                screen.locate(11, 15);
                screen.print_text(" La somma degli angoli dati  è 180°:", LineEnd::yes);
                screen.locate(13, 15);
                screen.print_text("si può costruire almeno un triangolo.", LineEnd::yes);
                prompt = BuildOnePrompt;
                break;
            case Phase::first_triangle:
                first_triangle(screen, triangle, fill);
                prompt = BuildAnotherPrompt;
                break;
            case Phase::next_triangle:
                next_triangle(screen, triangle, fill);
                break;
        }
        screen.set_color(PromptColour);
        screen.locate(PromptRow, PromptColumn);
        screen.print_text(prompt, LineEnd::no);

        if (wait_any_key(screen) == KeyEsc) {
            if (phase == Phase::data) return;
            phase = Phase::data;
            prompt = FirstPrompt;
            continue;
        }
        phase = next_phase(phase);
        screen.locate(PromptRow, PromptColumn);
        screen.print_text(BlankPromptLine, LineEnd::no);
    }
}

}  // namespace veludra
