#pragma once

#include <string>

#include "screen/screen.h"

namespace veludra {

// Blinks the square marker at row 30, column 56 until a key arrives and
// returns that key (never ""). Leaves the marker's cell blank, the current
// colour at 0 and the cursor at row 30, column 57.
std::string wait_any_key(Screen& screen);

}  // namespace veludra
