// The lines of the orthocentre lesson, apart so that its guard can be tried on
// a triangle that the lesson itself never builds.
#pragma once

#include <array>

#include "centres/apex_walk.h"
#include "geometry/lines.h"
#include "screen/screen.h"

namespace veludra::centres {

struct Altitudes {
    std::array<Line, 3> side;      // side k: opposite vertex k
    std::array<Line, 3> altitude;  // altitude k: perpendicular to side k through vertex k
};

// Sides and altitudes of the triangle V0 V1 V2 (V3 = V0). The guard: when
// pass i (the side from Vi to Vi+1) finds two equal vertices it prints the
// code 10 + i at the text cursor, ending the line, and ends the program; a
// degenerate side's perpendicular ends it with 20 + i. The lesson's fixed base
// and parabola never give either.
void build_altitudes(Screen& screen, const Vertices& vertices, Altitudes& lines);

}  // namespace veludra::centres
