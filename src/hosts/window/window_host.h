// The pupil's program: the screen in a real window.
#pragma once

#include <functional>

#include "hosts/interactive/window_options.h"
#include "screen/host.h"

namespace veludra {

// Opens the window, runs program on its host and closes the window again;
// returns the program's exit status (0 also when the pupil closes the window).
// Throws HostError when no display can be opened, and HostError("the display
// was lost") when the X server goes away or another client destroys the
// window.
int run_in_window(const WindowOptions& options, const std::function<int(Host&)>& program);

}  // namespace veludra
