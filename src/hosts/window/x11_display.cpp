#include "hosts/window/x11_display.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <csignal>
#include <cstring>

// The Display's insides, for its buffer of requests; the header also
// defines min and max as macros.
#include <X11/Xlibint.h>
#undef min
#undef max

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
    xcb_connection_t* connection = XGetXCBConnection(x);
    connection_ = connection;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(x, window, &attributes) == 0) return;
    depth_ = attributes.depth;
    // The pixels go as they lie in the surface, so the server must read
    // them in this machine's byte order, whole bytes to a pixel.
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const bool native_order = setup->image_byte_order == (SDL_BYTEORDER == SDL_LIL_ENDIAN ? XCB_IMAGE_ORDER_LSB_FIRST
                                                                                         : XCB_IMAGE_ORDER_MSB_FIRST);
    for (xcb_format_iterator_t format = xcb_setup_pixmap_formats_iterator(setup); format.rem > 0;
         xcb_format_next(&format)) {
        if (format.data->depth != depth_) continue;
        bits_per_pixel_ = format.data->bits_per_pixel;
        scanline_pad_ = format.data->scanline_pad;
    }
    if (!native_order || bits_per_pixel_ % 8 != 0 || scanline_pad_ % 8 != 0 || bits_per_pixel_ == 0 ||
        scanline_pad_ == 0) {
        return;
    }
    // A request's length counts 4-byte words in 16 bits unless the
    // connection has BIG-REQUESTS; staying under that needs no query.
    constexpr std::size_t put_header_bytes = 24;
    max_put_bytes_ = 65535 * 4 - put_header_bytes;
    gc_ = xcb_generate_id(connection);
    xcb_create_gc(connection, gc_, std::uint32_t(window), 0, nullptr);
}

bool X11Display::put(const SDL_Surface& surface, std::span<const PixelRect> rects) const {
    return put_into(std::uint32_t(window_), surface, rects);
}

bool X11Display::set_background(const SDL_Surface& surface) const {
    if (gc_ == 0 || display_lost != 0 || surface.format->BitsPerPixel != bits_per_pixel_) return false;
    auto* connection = static_cast<xcb_connection_t*>(connection_);
    const std::uint32_t pixmap = xcb_generate_id(connection);
    xcb_create_pixmap(connection, std::uint8_t(depth_), pixmap, std::uint32_t(window_), std::uint16_t(surface.w),
                      std::uint16_t(surface.h));
    const PixelRect whole{0, 0, surface.w, surface.h};
    put_into(pixmap, surface, std::span(&whole, 1));
    xcb_change_window_attributes(connection, std::uint32_t(window_), XCB_CW_BACK_PIXMAP, &pixmap);
    // The window holds the pixmap as long as it is its background.
    xcb_free_pixmap(connection, pixmap);
    return true;
}

void X11Display::clear_background() const {
    if (gc_ == 0 || display_lost != 0) return;
    const std::uint32_t none = XCB_BACK_PIXMAP_NONE;
    xcb_change_window_attributes(static_cast<xcb_connection_t*>(connection_), std::uint32_t(window_),
                                 XCB_CW_BACK_PIXMAP, &none);
}

bool X11Display::put_into(std::uint32_t drawable, const SDL_Surface& surface, std::span<const PixelRect> rects) const {
    if (gc_ == 0 || display_lost != 0 || surface.format->BitsPerPixel != bits_per_pixel_) return false;
    auto* connection = static_cast<xcb_connection_t*>(connection_);
    const std::size_t pixel_bytes = std::size_t(bits_per_pixel_) / 8;
    const std::size_t pad_bytes = std::size_t(scanline_pad_) / 8;
    const auto* pixels = static_cast<const std::uint8_t*>(surface.pixels);
    const auto pitch = std::size_t(surface.pitch);
    for (const PixelRect& rect : rects) {
        if (rect.width <= 0 || rect.height <= 0) continue;
        const std::size_t row_bytes = std::size_t(rect.width) * pixel_bytes;
        const std::size_t padded_bytes = (row_bytes + pad_bytes - 1) / pad_bytes * pad_bytes;
        const int band_rows = int(std::max<std::size_t>(1, max_put_bytes_ / padded_bytes));
        for (int top = 0; top < rect.height; top += band_rows) {
            const int rows = std::min(band_rows, rect.height - top);
            const std::uint8_t* first = pixels + std::size_t(rect.y + top) * pitch + std::size_t(rect.x) * pixel_bytes;
            const std::size_t size = padded_bytes * std::size_t(rows);
            const std::uint8_t* data = first;
            // Rows that lie one after the other in the surface go as they are.
            if (padded_bytes != pitch && rows > 1) {
                rows_.resize(size);
                for (int row = 0; row < rows; ++row) {
                    std::uint8_t* to = rows_.data() + std::size_t(row) * padded_bytes;
                    std::memcpy(to, first + std::size_t(row) * pitch, row_bytes);
                    if (padded_bytes != row_bytes) std::memset(to + row_bytes, 0, padded_bytes - row_bytes);
                }
                data = rows_.data();
            } else if (padded_bytes != row_bytes) {
                rows_.assign(first, first + row_bytes);
                rows_.resize(padded_bytes, 0);
                data = rows_.data();
            }
            xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, gc_,
                          std::uint16_t(rect.width), std::uint16_t(rows), std::int16_t(rect.x),
                          std::int16_t(rect.y + top), 0, std::uint8_t(depth_), std::uint32_t(size), data);
        }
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
    auto* x = static_cast<Display*>(display_);
    auto* connection = static_cast<xcb_connection_t*>(connection_);
    // Requests that SDL made through Xlib wait in Xlib's buffer, which the
    // Display shows to extensions; XFlush sends them before ours.
    if (x->bufptr != x->buffer) {
        XFlush(x);
    } else {
        if (xcb_flush(connection) <= 0) display_lost = 1;
        // XCB reads whatever the server has sent while it writes; Xlib,
        // which owns the events, takes them from XCB only when asked.
        if (xcb_total_read(connection) != read_taken_) XEventsQueued(x, QueuedAfterReading);
    }
    read_taken_ = xcb_total_read(connection);
    return XEventsQueued(x, QueuedAlready) > 0;
}

bool X11Display::events_already_queued() const {
    return XEventsQueued(static_cast<Display*>(display_), QueuedAlready) > 0;
}

int X11Display::connection_fd() const { return ConnectionNumber(static_cast<Display*>(display_)); }

}  // namespace veludra
