#include "hosts/sdl/x11_display.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>

namespace veludra {
namespace {

// Written from inside Xlib's calls, read by the host between them.
volatile std::sig_atomic_t display_lost = 0;

// Any X error means the window or the connection is gone: SDL expects none
// outside the calls where it installs handlers of its own, and Xlib's default
// would print the request and exit.
int on_x_error(Display*, XErrorEvent*) {
    display_lost = 1;
    return 0;
}

// A broken connection. Xlib calls the exit handler next; since it returns,
// Xlib marks the connection dead and its later calls return at once, so the
// host can unwind and say so in its own words.
int on_io_error(Display*) {
    display_lost = 1;
    return 0;
}

void on_io_error_exit(Display*, void*) { display_lost = 1; }

}  // namespace

std::optional<X11Display> X11Display::of(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
    XSetErrorHandler(on_x_error);
    XSetIOErrorHandler(on_io_error);
    XSetIOErrorExitHandler(info.info.x11.display, on_io_error_exit, nullptr);
    // Raw X events come as SDL_SYSWMEVENT too, for notice().
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    return X11Display(info.info.x11.display, info.info.x11.window);
}

X11Display::X11Display(void* display, unsigned long window) : display_(display), window_(window) {
    auto* x = static_cast<Display*>(display);
    XWindowAttributes attributes;
    if (XGetWindowAttributes(x, window, &attributes) != 0) {
        visual_ = attributes.visual;
        depth_ = attributes.depth;
        gc_ = XCreateGC(x, window, 0, nullptr);
    }
}

void X11Display::ImageOver::operator()(void* image) const {
    auto* x_image = static_cast<XImage*>(image);
    x_image->data = nullptr;  // SDL's pixels, not the image's to free
    XDestroyImage(x_image);
}

void* X11Display::image_for(const SDL_Surface& surface) const {
    if (image_ && image_pixels_ == surface.pixels && image_width_ == surface.w && image_height_ == surface.h &&
        image_pitch_ == surface.pitch) {
        return image_.get();
    }
    image_.reset();
    XImage* image = XCreateImage(static_cast<Display*>(display_), static_cast<Visual*>(visual_), unsigned(depth_),
                                 ZPixmap, 0, static_cast<char*>(surface.pixels), unsigned(surface.w),
                                 unsigned(surface.h), 32, surface.pitch);
    if (image == nullptr) return nullptr;
    image_.reset(image);
    image_pixels_ = surface.pixels;
    image_width_ = surface.w;
    image_height_ = surface.h;
    image_pitch_ = surface.pitch;
    return image;
}

bool X11Display::put(const SDL_Surface& surface, std::span<const PixelRect> rects) const {
    if (gc_ == nullptr || display_lost != 0) return false;
    auto* image = static_cast<XImage*>(image_for(surface));
    if (image == nullptr || image->bits_per_pixel != surface.format->BitsPerPixel) return false;
    for (const PixelRect& rect : rects) {
        XPutImage(static_cast<Display*>(display_), window_, static_cast<GC>(gc_), image, rect.x, rect.y, rect.x,
                  rect.y, unsigned(rect.width), unsigned(rect.height));
    }
    return true;
}

bool X11Display::lost() { return display_lost != 0; }

void X11Display::notice(const SDL_SysWMmsg& message) const {
    if (message.subsystem != SDL_SYSWM_X11) return;
    const XEvent& event = message.msg.x11.event;
    if (event.type == DestroyNotify && event.xdestroywindow.window == window_) display_lost = 1;
}

bool X11Display::window_manager_does_fullscreen() const {
    auto* display = static_cast<Display*>(display_);
    const Window root = DefaultRootWindow(display);
    const auto window_property = [&](Window of, Atom name, Atom type, long length,
                                     unsigned long& items) -> unsigned char* {
        Atom actual = 0;
        int format = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, of, name, 0, length, False, type, &actual, &format, &items, &after,
                               &data) != Success) {
            return nullptr;
        }
        if (data != nullptr && (actual != type || format != 32 || items == 0)) {
            XFree(data);
            return nullptr;
        }
        return data;
    };
    // The check window names itself when the window manager is alive.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    unsigned long items = 0;
    unsigned char* data = window_property(root, check, XA_WINDOW, 1, items);
    if (data == nullptr) return false;
    const Window wm_window = *reinterpret_cast<Window*>(data);
    XFree(data);
    data = window_property(wm_window, check, XA_WINDOW, 1, items);
    if (data == nullptr) return false;
    const bool alive = *reinterpret_cast<Window*>(data) == wm_window;
    XFree(data);
    if (!alive) return false;

    const Atom supported = XInternAtom(display, "_NET_SUPPORTED", False);
    const Atom fullscreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    data = window_property(root, supported, XA_ATOM, 4096, items);
    if (data == nullptr) return false;
    bool found = false;
    const auto* atoms = reinterpret_cast<Atom*>(data);
    for (unsigned long i = 0; i < items && !found; ++i) found = atoms[i] == fullscreen;
    XFree(data);
    return found;
}

bool X11Display::flush_and_check_queue() const {
    XFlush(static_cast<Display*>(display_));
    return XEventsQueued(static_cast<Display*>(display_), QueuedAlready) > 0;
}

bool X11Display::events_already_queued() const {
    return XEventsQueued(static_cast<Display*>(display_), QueuedAlready) > 0;
}

int X11Display::connection_fd() const { return ConnectionNumber(static_cast<Display*>(display_)); }

}  // namespace veludra
