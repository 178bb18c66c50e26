// The window's full screen: asked of the window manager when there is one
// that does it, else made by covering the display with the window and
// putting it back where it was afterwards, since nobody would answer.
#pragma once

#include <SDL.h>

#include <optional>

namespace veludra {

class FullScreen {
public:
    // Switches the window to full screen or back; false when it stays as
    // it was.
    bool toggle(SDL_Window* window, bool window_manager_does_it);
    bool on() const { return on_; }

private:
    bool on_ = false;
    std::optional<SDL_Rect> restored_;  // where a covering window was before
};

}  // namespace veludra
