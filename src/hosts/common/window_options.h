// How the pupil asked for the window: the settings the command line reads
// and the window host applies.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "hosts/common/room_palette.h"
#include "hosts/common/window_geometry.h"

namespace veludra {

struct WindowOptions {
    // Whole-number scale of the 640 x 480 screen; 0 picks the largest that
    // fits, and a larger one than fits is lowered to it with a note on
    // standard error.
    int scale = 0;
    bool fullscreen = false;
    std::optional<Scaling> scaling;  // unset: area in full screen, whole in a window
    RoomPalette palette = RoomPalette::standard;
    float speed = 1;                 // the clock's pace: 2 halves every pause, 0.5 doubles it
    // When set, every key the program reads is appended to it, as read_key
    // returned it, so that the session can be written as a key file.
    std::vector<std::string>* keys_read = nullptr;
};

}  // namespace veludra
