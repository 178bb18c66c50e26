// Menu item 5. At each position the triangle and its three altitudes are
// drawn across the whole window, each altitude in the colour of the side it
// is perpendicular to, and the orthocentre H (where altitudes 1 and 2 meet)
// ringed; at the key the figure is erased in colour 0 and H's dot filled.
// The altitudes cross the texts and earlier dots, so erasing them cuts both;
// nothing repairs that. From apex x = 420 on, H lies below the window: the
// circle is clipped away and the fill does nothing.
#include "centres/altitudes.h"

#include <cstdint>

#include "centres/apex_walk.h"
#include "centres/centre_lessons.h"
#include "geometry/lines.h"

namespace veludra {

namespace centres {

namespace {

[[noreturn]] void stop_with_code(Screen& screen, int code) {
    screen.print_number(std::int16_t(code), NumberEnd::line_end);
    screen.end_program();
}

}  // namespace

void build_altitudes(Screen& screen, const Vertices& v, Altitudes& lines) {
    // Pass i takes the side from Vi to Vi+1, which is side k, the one opposite
    // Vk; altitude k is its perpendicular through Vk.
    for (int i = 0; i < 3; ++i) {
        const int k = (i + 2) % 3;
        float flag = 0;
        line_through_points(v[i], v[i + 1], lines.side[k], flag);
        if (flag == 0) stop_with_code(screen, 10 + i);
        lines.altitude[k] = lines.side[k];
        perpendicular_through_point(lines.altitude[k], v[k], flag);
        if (flag == 0) stop_with_code(screen, 20 + i);
    }
}

}  // namespace centres

void orthocentre_lesson(Screen& screen) {
    using centres::Ink;

    centres::ApexWalk walk;
    centres::Vertices v{centres::base_right, {}, centres::base_left, centres::base_right};
    centres::print_key_texts(screen);

    // Kept from one position to the next, as the erase and the mark use
    // whatever the last successful call left in them.
    centres::Altitudes lines;
    std::array<Point, 3> first_end{};
    std::array<Point, 3> second_end{};
    Point h{};

    for (;;) {
        v[1] = walk.apex();
        centres::draw_triangle(screen, v, Ink::sides);
        centres::build_altitudes(screen, v, lines);

        for (int i = 0; i < 3; ++i) {
            float flag = 0;
            line_across_window(lines.altitude[i], first_end[i], second_end[i], flag);
            if (flag == 1) screen.draw_line(first_end[i], second_end[i], centres::side_colour[(i + 2) % 3]);
        }

        float meeting_flag = 0;
        intersect_lines(lines.altitude[1], lines.altitude[2], h, meeting_flag);
        if (meeting_flag != 0) screen.draw_circle(h, walk.marker_radius(), centres::marker_colour);

        if (centres::await_choice(screen, walk) == centres::Choice::leave) return;

        centres::draw_triangle(screen, v, Ink::erase);
        for (int i = 0; i < 3; ++i) screen.draw_line(first_end[i], second_end[i], 0);
        centres::leave_dot(screen, h, walk.marker_radius());
        walk.advance();
    }
}

}  // namespace veludra
