// The floor that the animating window is measured against: the plainest X
// client that wakes as often as a lesson's animation, once a tick of the
// 18.2 Hz clock, and sends the display a 16 x 16 picture each time through
// xcb (one PutImage of 1,048 bytes), sleeping in poll() in between. It
// names its process in _NET_WM_PID, as SDL does, and ends when its window is
// closed.
#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// 86400 s a day over the PC timer's 1573040 ticks.
constexpr auto tick = std::chrono::nanoseconds(54'925'493);

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return found;
}

}  // namespace

int main() {
    int screen_number = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screen_number);
    if (xcb_connection_has_error(connection)) return 1;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screen_number; ++i) xcb_screen_next(&screens);
    const xcb_screen_t* screen = screens.data;

    const xcb_window_t window = xcb_generate_id(connection);
    const std::uint32_t values[] = {screen->black_pixel, XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(connection, screen->root_depth, window, screen->root, 0, 0, 640, 480, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK,
                      values);
    const xcb_atom_t protocols = atom(connection, "WM_PROTOCOLS");
    const xcb_atom_t delete_window = atom(connection, "WM_DELETE_WINDOW");
    const std::uint32_t pid = std::uint32_t(::getpid());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, protocols, XCB_ATOM_ATOM, 32, 1, &delete_window);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom(connection, "_NET_WM_PID"),
                        XCB_ATOM_CARDINAL, 32, 1, &pid);
    const xcb_gcontext_t gc = xcb_generate_id(connection);
    xcb_create_gc(connection, gc, window, 0, nullptr);
    xcb_map_window(connection, window);
    xcb_flush(connection);

    std::vector<std::uint32_t> picture(16 * 16);
    std::uint32_t colour = 0;
    auto next = Clock::now() + tick;
    const int fd = xcb_get_file_descriptor(connection);
    for (;;) {
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now()).count();
        pollfd readable{fd, POLLIN, 0};
        if (::poll(&readable, 1, int(wait > 0 ? wait : 0)) > 0) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
                const bool closed = (event->response_type & 0x7F) == XCB_CLIENT_MESSAGE &&
                                    reinterpret_cast<xcb_client_message_event_t*>(event)->data.data32[0] == delete_window;
                std::free(event);
                if (closed) {
                    xcb_disconnect(connection);
                    return 0;
                }
            }
            if (xcb_connection_has_error(connection)) return 1;
        }
        if (Clock::now() < next) continue;
        next += tick;
        colour = (colour + 0x050301) & 0xFFFFFF;
        std::fill(picture.begin(), picture.end(), colour);
        xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc, 16, 16, 312, 232, 0, screen->root_depth,
                      std::uint32_t(picture.size() * 4), reinterpret_cast<const std::uint8_t*>(picture.data()));
        xcb_flush(connection);
    }
}
