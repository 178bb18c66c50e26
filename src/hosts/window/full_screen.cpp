/*
 * Switches by one of two routes, picked on each call by the caller's flag. The state flips only
 * past the failure returns, so after a false the next call tries the same direction again.
 */
#include "hosts/window/full_screen.h"

#include <algorithm>

namespace veludra {

bool FullScreen::toggle(SDL_Window* window, bool window_manager_does_it) {
    const bool to_full = !on_;
    if (!window_manager_does_it) {
        if (to_full) {
            SDL_Rect bounds{};
            // SDL gives a negative index on failure; display 0 is used then. The bounds are read
            // before the window is touched.
            const int display = std::max(SDL_GetWindowDisplayIndex(window), 0);
            if (SDL_GetDisplayBounds(display, &bounds) != 0) return false;
            SDL_Rect was{};
            SDL_GetWindowPosition(window, &was.x, &was.y);
            SDL_GetWindowSize(window, &was.w, &was.h);
            restored_ = was;
            SDL_SetWindowPosition(window, bounds.x, bounds.y);
            SDL_SetWindowSize(window, bounds.w, bounds.h);
            SDL_RaiseWindow(window);
        } else if (restored_) {
            SDL_SetWindowSize(window, restored_->w, restored_->h);
            SDL_SetWindowPosition(window, restored_->x, restored_->y);
            restored_.reset();
        }
    } else if (SDL_SetWindowFullscreen(window, to_full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        return false;
    }
    on_ = to_full;
    return true;
}

}  // namespace veludra
