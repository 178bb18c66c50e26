// Menu item 4. At each position the triangle and its three medians are drawn,
// each median in the colour of the side it bisects, and the centroid G ringed;
// at the key the figure is erased in colour 0 and G's dot filled, so the dots
// trace G's path. The whole figure lies at y >= 0, above the texts; erasing
// cuts earlier dots where a line crossed them, and nothing repairs that.
#include "centres/apex_walk.h"
#include "centres/centre_lessons.h"

namespace veludra {

namespace {

using centres::Ink;
using centres::Vertices;

Point midpoint(Point p, Point q) {
    return {float((double(p.x) + q.x) / 2), float((double(p.y) + q.y) / 2)};
}

// The median from Vi goes to the midpoint of the opposite side, Vj-Vk, in the
// colour of that side.
void draw_medians(Screen& screen, const Vertices& v, Ink ink) {
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        const int k = (i + 2) % 3;
        screen.draw_line(v[i], midpoint(v[j], v[k]), ink == Ink::sides ? centres::side_colour[k] : 0);
    }
}

// V3 stands for V0 in the sum.
Point centroid(const Vertices& v) {
    return {float((double(v[1].x) + v[2].x + v[3].x) / 3), float((double(v[1].y) + v[2].y + v[3].y) / 3)};
}

}  // namespace

void centroid_lesson(Screen& screen) {
    centres::ApexWalk walk;
    centres::print_key_texts(screen);
    Vertices v{centres::base_right, {}, centres::base_left, centres::base_right};

    for (;;) {
        v[1] = walk.apex();
        centres::draw_triangle(screen, v, Ink::sides);
        draw_medians(screen, v, Ink::sides);
        const Point g = centroid(v);
        screen.draw_circle(g, walk.marker_radius(), centres::marker_colour);

        if (centres::await_choice(screen, walk) == centres::Choice::leave) return;

        centres::draw_triangle(screen, v, Ink::erase);
        draw_medians(screen, v, Ink::erase);
        centres::leave_dot(screen, g, walk.marker_radius());
        walk.advance();
    }
}

}  // namespace veludra
