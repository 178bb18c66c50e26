#pragma once

#include "screen/screen.h"

namespace veludra {

// Menu item 4: the centroid's trail as the apex walks along the parabola.
void centroid_lesson(Screen& screen);
// Menu item 5: the orthocentre's trail as the apex walks along the parabola.
void orthocentre_lesson(Screen& screen);

}  // namespace veludra
