#pragma once

#include "screen/screen.h"

namespace veludra {

// Runs the whole program (the menu and its six lessons) on the screen until it
// ends, and returns its exit status.
int run_program(Screen& screen);

}  // namespace veludra
