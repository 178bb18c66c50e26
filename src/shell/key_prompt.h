#pragma once

#include <string>

#include "screen/screen.h"

namespace veludra {

// The text row of the key prompt's marker: the lessons write their key
// prompt's line there ("batti un tasto ... (ESC per terminare)").
inline constexpr int key_prompt_row = 30;

// Blinks the square marker at row 30, column 56 until a key arrives and
// returns that key (never ""). Leaves the marker's cell blank, the current
// colour at 0 and the cursor at row 30, column 57.
std::string wait_any_key(Screen& screen);

}  // namespace veludra
