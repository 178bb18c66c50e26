// The swing of the first criterion lesson: a segment carried onto a ray.
#pragma once

#include "screen/point.h"
#include "screen/screen.h"

namespace veludra {

// The direction that tells move_segment_onto_ray to take `landing` as given.
inline constexpr float LandingGiven = -1000;

// Moves the segment first_end-second_end in 20 steps of 0.5 s (drawn, paused,
// erased): the first end travels straight to the vertex and the second end
// straight to `landing`, both at constant speed, then the segment stays drawn
// from the vertex to `landing`. Unless direction_deg is LandingGiven, landing
// is first set to the point at the segment's length from the vertex in that
// direction (degrees, pi 3.1416). The start position is never drawn.
void move_segment_onto_ray(Screen& screen, Point first_end, Point second_end, Point vertex,
                           Point& landing, float direction_deg, int colour);

}  // namespace veludra
