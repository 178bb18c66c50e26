// The pupil's program: the screen in a real window.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "hosts/common/window_geometry.h"
#include "screen/host.h"

namespace veludra {

struct WindowOptions {
    // Whole-number scale of the 640 x 480 screen; 0 picks the largest that
    // fits, and a larger one than fits is lowered to it with a note on
    // standard error.
    int scale = 0;
    bool fullscreen = false;
    std::optional<Scaling> scaling;  // unset: sharp in full screen, whole in a window
    float speed = 1;                 // the clock's pace: 2 halves every pause, 0.5 doubles it
    // When set, every key the program reads is appended to it, as read_key
    // returned it, so that the session can be written as a key file.
    std::vector<std::string>* keys_read = nullptr;
};

// Opens the window, runs program on its host and closes the window again;
// returns the program's exit status (0 also when the pupil closes the window).
// Throws HostError when no display can be opened, and HostError("the display
// was lost") when the X server goes away or another client destroys the
// window.
int run_in_window(const WindowOptions& options, const std::function<int(Host&)>& program);

}  // namespace veludra
