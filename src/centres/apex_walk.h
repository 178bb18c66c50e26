// The frame that the centroid and orthocentre lessons share: a triangle on a
// fixed base along the x-axis whose apex walks along the parabola one step per
// key, the four key texts, the key poll and the dot that each position leaves.
#pragma once

#include <array>

#include "screen/point.h"
#include "screen/screen.h"

namespace veludra::centres {

// V0 and V2 are the ends of the base, V1 the apex, V3 a copy of V0 that closes
// the outline, so that the side from Vi to Vi+1 exists for i = 0, 1, 2.
using Vertices = std::array<Point, 4>;

inline constexpr Point base_right{225, 0};
inline constexpr Point base_left{0, 0};

// The side that ends at Vi (i = 1, 2, 3) is drawn in side_colour[i]; the line
// of a centre that belongs to the side opposite Vi is drawn in
// side_colour[(i + 2) % 3]. Entry 0 repeats entry 3, the colour of V2-V0.
inline constexpr std::array<int, 4> side_colour{11, 14, 15, 11};

inline constexpr int marker_colour = 10;

// The apex's position along the parabola and its direction of travel.
class ApexWalk {
public:
    ApexWalk();

    // (apex x, parabola_y(apex x)).
    Point apex() const;
    float x() const { return x_; }
    float step() const { return step_; }
    // Half the first step; it keeps its value when the step changes sign.
    float marker_radius() const { return marker_radius_; }

    void reverse() { step_ = -step_; }
    // One step on; a step that passes 590 or falls below 10 is taken back and
    // the direction reversed, so each turning position is shown twice.
    void advance();

private:
    float x_;
    float step_;
    float marker_radius_;
};

// The four texts of rows 20 to 23, at column 1, in the current colour.
void print_key_texts(Screen& screen);

// Triangle V0-V1-V2-V3 from the pen: plot_point at V0 in the current colour,
// then draw_line to V1, V2 and V3 in their side colours, or all in colour 0
// when erasing.
enum class Ink { sides, erase };
void draw_triangle(Screen& screen, const Vertices& vertices, Ink ink);

// Waits at row 23, column 13 (just after "che fare ?") for a key. Esc means
// leave; "-" reverses the walk; any other key, extended ones too, goes on.
enum class Choice { leave, go_on };
Choice await_choice(Screen& screen, ApexWalk& walk);

// The marker circle drawn again and filled: the dot that stays.
void leave_dot(Screen& screen, Point centre, float radius);

}  // namespace veludra::centres
