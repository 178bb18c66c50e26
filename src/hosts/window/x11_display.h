// What the window needs of X11 beyond SDL: its own handlers for X errors and
// a lost connection, so that either ends the program with one line of ours
// instead of Xlib's dump and exit; whether a window manager that can make a
// window full screen is running; the connection's descriptor, so that an
// idle wait can sleep in poll() and still wake for a signal; and the small
// updates, sent through XCB on SDL's own connection.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "hosts/interactive/window_geometry.h"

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
    // (what waits on the connection, a poll() of it sees). Only our own
    // requests buffered goes out through XCB alone, which reads nothing
    // unless the server has sent something: XFlush would also ask the
    // connection for events, an empty read or two a tick.
    bool flush_and_check_queue() const;
    // Whether events wait in Xlib's queue already, without any I/O.
    bool events_already_queued() const;
    int connection_fd() const;

    // Sends rectangles of the window surface's pixels (laid out as the
    // window's visual wants them, as SDL's window surface is) to the window
    // with a plain PutImage each, straight into XCB's queue: the pixels are
    // copied out when it returns, so no round trip is needed, where SDL's
    // own update waits for the server's reply every time. XCB and Xlib share
    // one connection and XCB has Xlib hand over what it buffered first, so
    // the requests stay in the order made. They go out with the next flush
    // (every wait flushes first). False, with nothing sent, when that is
    // not possible here.
    bool put(const SDL_Surface& surface, std::span<const PixelRect> rects) const;

    // Makes the surface's pixels the window's background, which the server
    // paints itself the moment the window is mapped, so that the window
    // appears with its picture whole; false, with nothing changed, when that
    // is not possible here. clear_background takes it away again (an expose
    // or a new size would otherwise show that old picture first).
    bool set_background(const SDL_Surface& surface) const;
    void clear_background() const;

private:
    bool put_into(std::uint32_t drawable, const SDL_Surface& surface, std::span<const PixelRect> rects) const;

    X11Display(void* display, unsigned long window);

    void* display_;
    void* connection_ = nullptr;  // XCB's side of display_
    unsigned long window_;
    std::uint32_t gc_ = 0;  // none: put() cannot send
    int depth_ = 0;
    int bits_per_pixel_ = 0;
    int scanline_pad_ = 0;
    // The most bytes of pixels that one PutImage may carry.
    std::size_t max_put_bytes_ = 0;
    // The rows of a rectangle, one after the other, as PutImage takes them.
    mutable std::vector<std::uint8_t> rows_;
    // The bytes XCB had read when Xlib last took all of them as events.
    mutable std::uint64_t read_taken_ = 0;
};

}  // namespace veludra
