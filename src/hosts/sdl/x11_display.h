// What the window needs of X11 beyond SDL: its own handlers for X errors and
// a lost connection, so that either ends the program with one line of ours
// instead of Xlib's dump and exit; whether a window manager that can make a
// window full screen is running; and the connection's descriptor, so that an
// idle wait can sleep in poll() and still wake for a signal.
#pragma once

#include <SDL.h>

#include <memory>
#include <optional>
#include <span>

#include "hosts/common/window_geometry.h"

namespace veludra {

class X11Display {
public:
    // The X11 side of window, or nothing when SDL drives another video
    // system (Wayland, say). Installs the error handlers.
    static std::optional<X11Display> of(SDL_Window* window);

    // Set by the handlers: an X error (a request on a window that another
    // client destroyed), the connection broken, or our window destroyed.
    static bool lost();
    // Counts an event SDL passed on as SDL_SYSWMEVENT: a DestroyNotify of
    // our own window means another client destroyed it.
    void notice(const SDL_SysWMmsg& message) const;

    // Whether a running window manager says it can make a window full
    // screen (_NET_SUPPORTING_WM_CHECK and _NET_WM_STATE_FULLSCREEN in
    // _NET_SUPPORTED). Without one, asking for the full screen is a request
    // that nobody answers.
    bool window_manager_does_fullscreen() const;

    // Sends what is buffered and tells whether events wait in Xlib's queue
    // (what waits on the connection, a poll() of it sees).
    bool flush_and_check_queue() const;
    // Whether events wait in Xlib's queue already, without any I/O.
    bool events_already_queued() const;
    int connection_fd() const;

    // Sends rectangles of the window surface's pixels (laid out as the
    // window's visual wants them, as SDL's window surface is) to the window
    // with a plain PutImage each: Xlib has copied the pixels out when it
    // returns, so no round trip is needed, where SDL's own update waits for
    // the server's reply every time. They go out with the next flush (every
    // wait flushes first). False, with nothing sent, when that is not
    // possible here.
    bool put(const SDL_Surface& surface, std::span<const PixelRect> rects) const;

private:
    X11Display(void* display, unsigned long window);
    // An XImage over the surface's pixels, made again only when the surface
    // is another; it never frees the pixels, which are SDL's.
    struct ImageOver {
        void operator()(void* image) const;
    };
    void* image_for(const SDL_Surface& surface) const;

    void* display_;
    unsigned long window_;
    void* gc_ = nullptr;
    void* visual_ = nullptr;
    int depth_ = 0;
    mutable std::unique_ptr<void, ImageOver> image_;
    mutable const void* image_pixels_ = nullptr;
    mutable int image_width_ = 0;
    mutable int image_height_ = 0;
    mutable int image_pitch_ = 0;
};

}  // namespace veludra
