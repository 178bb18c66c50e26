#pragma once

#include "screen/screen.h"

namespace veludra {

// Menu item 0: the triangle from three given sides.
void third_criterion_lesson(Screen& screen);
// Menu item 1: two sides and the included angle.
void first_criterion_lesson(Screen& screen);
// Menu item 2: one side and the two adjacent angles.
void second_criterion_lesson(Screen& screen);
// Menu item 3: three angles fit triangles of many sizes.
void three_angles_lesson(Screen& screen);

}  // namespace veludra
