// The three moves with which the construction lessons show their given data
// and carry it into the construction. Angles in degrees; pi is 3.1416.
#pragma once

#include "screen/point.h"
#include "screen/screen.h"

namespace veludra {

// Two rays of ray_length from vertex: the first at direction_deg, the second
// at direction_deg + opening_deg. Drawn second ray first (its end to the
// vertex), then the first ray from the pen; the pen ends at the first ray's end.
void draw_angle_rays(Screen& screen, Point vertex, float opening_deg, float direction_deg,
                     float ray_length, int colour);

// Carries an angle from start to target in 20 steps of 0.5 s (drawn, paused,
// erased), then leaves it drawn at the target. The start is never drawn.
void animate_angle(Screen& screen, Point target, float target_direction_deg, Point start,
                   float start_direction_deg, float opening_deg, float ray_length, int colour);

// Slides a horizontal segment of the given length, its left end stepping 5
// units of x at a time from path_start along the line to path_end; positions
// within one unit of the data rows' heights (270, 230, 190) are skipped. The
// final segment stays drawn at the last drawn position.
void slide_segment_along_line(Screen& screen, Point path_start, Point path_end, float length,
                              int colour);

}  // namespace veludra
