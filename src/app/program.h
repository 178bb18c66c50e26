#pragma once

#include "screen/screen.h"
#include "session/key_list.h"
#include "session/steering.h"

namespace veludra {

// Runs the whole program (the menu and its six lessons) on the screen until it
// ends, and returns its exit status.
int run_program(Screen& screen);

// The keys that take the program from its start back to the menu as the
// lesson of this item (0 to 5) leaves it: down to the item, Enter, and a
// leave of the lesson at once; the menu then highlights the item, its
// whole state, as after any lesson of that item (shell/menu.h).
KeyList keys_back_from_lesson(int item);

// The program as a session steers it: run_program with its language, and
// its way back from a lesson.
SteeredProgram steered_program(Language language);

}  // namespace veludra
