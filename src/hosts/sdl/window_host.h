// The pupil's program: the screen in a real window.
#pragma once

#include <functional>

#include "screen/host.h"

namespace veludra {

struct WindowOptions {
    int scale = 0;  // whole-number scale of the 640 x 480 screen; 0 picks the largest that fits
    bool fullscreen = false;
};

// Opens the window, runs program on its host and closes the window again;
// returns the program's exit status (0 also when the pupil closes the window).
// Throws HostError when no display can be opened.
int run_in_window(const WindowOptions& options, const std::function<int(Host&)>& program);

}  // namespace veludra
