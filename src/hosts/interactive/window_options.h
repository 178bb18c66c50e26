// How the pupil asked for the window: the settings the command line reads
// and the window host applies.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "session/room_palette.h"
#include "session/steering.h"
#include "hosts/interactive/window_geometry.h"
#include "screen/translation.h"

namespace veludra {

struct WindowOptions {
    // Whole-number scale of the 640 x 480 screen; 0 picks the largest that
    // fits, and a larger one than fits is lowered to it with a note on
    // standard error.
    int scale = 0;
    bool fullscreen = false;
    std::optional<Scaling> scaling;  // unset: area
    RoomPalette palette = RoomPalette::standard;
    float speed = 1;                 // the clock's pace: 2 halves every pause, 0.5 doubles it
    Language language = Language::it;  // the lessons' and the title's
    // The keys the session has read, for stepping back and forward (none:
    // Page Up, Ctrl+Z and Ctrl+Y do nothing). The program that runs in the
    // window keeps it (run_steered, session/steering.h).
    SessionKeys* session = nullptr;
};

}  // namespace veludra
