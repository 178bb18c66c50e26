// The window platform: the screen in an SDL2 window, keys, clicks and taps
// from its events, real time on a steady clock, the beep from SDL audio. What
// each input means is the live host's (hosts/interactive/live_host.h); this
// file turns SDL's events into its inputs at the waits the live host asks
// for, and does what only a window can:
//   - a wait sleeps on the X connection until an event comes or its time is
//     up, sooner while a beep sounds, a note is on the title or the key bar
//     is to go away, so a waiting window costs no CPU;
//   - the picture (WindowPicture) is presented at most once per display
//     frame while the program draws, and always before a wait;
//   - the key bar shows for a while after a click or a tap in its place
//     (below the picture or beside it where the letterbox has room, else
//     over the picture's bottom, but never while a lesson waits for a key
//     there, over the texts it waits on), and a click on it presses its
//     button;
//   - F11's full screen, F12's picture in the pictures folder, the title,
//     the icon, and a closed window or a lost display, which end the
//     program from whichever call notices it.
#include "hosts/window/window_host.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "output/output_files.h"
#include "formats/png_reader.h"
#include "formats/png_writer.h"
#include "hosts/interactive/app_id.h"
#include "hosts/interactive/icon.h"
#include "hosts/interactive/live_host.h"
#include "hosts/window/picture_names.h"
#include "hosts/interactive/window_geometry.h"
#include "hosts/window/window_title.h"
#include "hosts/window/beeper.h"
#include "hosts/window/full_screen.h"
#include "hosts/window/key_mapping.h"
#include "hosts/window/sdl_video.h"
#include "hosts/window/window_picture.h"
#include "hosts/window/x11_display.h"

namespace veludra {
namespace {

using SteadyClock = std::chrono::steady_clock;

// How long the key bar stays after a click in its place or on it.
constexpr std::int64_t bar_us = 5'000'000;
// While a beep sounds, waits end this often to close the device after it.
constexpr std::int64_t beep_check_us = 50'000;

struct WindowDeleter {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};

std::int64_t real_us() {
    return std::chrono::duration_cast<std::chrono::microseconds>(SteadyClock::now().time_since_epoch()).count();
}

// The icon as installed with the program (cmake --install puts it in
// <prefix>/share/icons/hicolor/64x64/apps/), read as 0xAARRGGBB pixels; else
// the same icon drawn here, for a program run from its build folder.
struct Icon {
    int size_px = 0;
    std::vector<std::uint32_t> pixels;
};

Icon window_icon() {
    constexpr int size_px = 64;
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const std::filesystem::path installed = installed_icon_path(program, program_dir, app_id, size_px);
        if (std::optional<std::vector<std::uint32_t>> pixels = read_argb_png(installed, size_px)) {
            return {size_px, std::move(*pixels)};
        }
    }
    return {size_px, draw_icon(size_px)};
}

// The window, hidden until the program has drawn its first picture, which
// follows the window's appearing at once (WindowPicture::present).
std::unique_ptr<SDL_Window, WindowDeleter> open_window(const WindowOptions& options) {
    SDL_Rect usable{};
    const bool known = SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0;
    // Unasked, the window opens as large as the desktop allows, its frame
    // left room; asked for, a factor must at least fit the usable part of it.
    PixelSize size = known ? opening_size({usable.w, usable.h}) : PixelSize{Surface::width, Surface::height};
    if (options.scale > 0) {
        int scale = options.scale;
        const int fits = known ? whole_factor({usable.w, usable.h}) : scale;
        if (scale > fits) {
            std::cerr << "veludra: --scale " << scale << " does not fit the display; using --scale " << fits << '\n';
            scale = fits;
        }
        size = {Surface::width * scale, Surface::height * scale};
    }
    std::unique_ptr<SDL_Window, WindowDeleter> window(SDL_CreateWindow("Veludra", SDL_WINDOWPOS_CENTERED,
                                                                       SDL_WINDOWPOS_CENTERED, size.width, size.height,
                                                                       SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN));
    if (!window) no_display(std::string("no window: ") + SDL_GetError());
    // Below 640 x 480 every letter would lose rows of pixels.
    SDL_SetWindowMinimumSize(window.get(), Surface::width, Surface::height);
    return window;
}

class WindowPlatform final : public Platform {
public:
    explicit WindowPlatform(const WindowOptions& options);
    ~WindowPlatform() override;
    WindowPlatform(const WindowPlatform&) = delete;
    WindowPlatform& operator=(const WindowPlatform&) = delete;

    Host& host() { return live_; }

private:
    std::int64_t real_now_us() override { return real_us(); }
    void take_waiting_events() override;
    // Waits for events until the deadline (real microseconds; none: no
    // timeout), ending sooner while a beep sounds or the bar is to go.
    void wait(std::optional<std::int64_t> deadline_us) override;
    // Throws when the display was lost.
    void act_on_requests() override;
    void show(const Surface& surface) override;
    void present(const Overlays& overlays) override;
    void set_palette(RoomPalette palette) override { picture_.set_palette(palette_rgb_of(palette)); }
    void toggle_fullscreen() override;
    std::string save_picture() override;
    void beep() override { beeper_.beep(); }
    void set_title(std::string_view caption, const TitleState& state) override;

    // SDL reads the connection several times whenever it is asked for
    // events; an animation asks many times a tick, mostly for nothing. So
    // SDL is asked only when it has events of its own queued (ones it sends
    // itself, a window resized by the program), Xlib has some, or the
    // connection has bytes.
    bool events_may_wait() const;
    void handle(const SDL_Event& event);
    void key_down(const SDL_Keysym& keysym, bool repeat);
    void click(int x, int y);
    bool bar_shown() const { return real_us() < bar_until_us_; }
    // Whether the bar may lie over the picture now: at the menu, or while a
    // lesson moves on by itself, never over the texts a lesson waits on.
    bool bar_may_cover() const { return live_.place() == Place::menu || live_.animating(); }
    // The overlays the live host wants, the bar only while it shows.
    void show_overlays(Overlays overlays);
    void after_wait();
    void present_now();
    void lay_out();
    // The program's icon for the window manager and the task bar.
    void set_icon();
    Scaling scaling() const;

    SdlVideo video_;
    std::unique_ptr<SDL_Window, WindowDeleter> window_;
    std::optional<X11Display> x11_;
    Beeper beeper_;
    const WindowOptions options_;
    WindowPicture picture_;
    FullScreen full_screen_;
    std::int64_t frame_interval_us_ = 16'667;
    std::int64_t last_present_us_ = 0;
    bool icon_set_ = false;
    std::int64_t bar_until_us_ = 0;
    LiveHost live_;
};

WindowPlatform::WindowPlatform(const WindowOptions& options)
    : window_(open_window(options)),
      x11_(X11Display::of(window_.get())),
      options_(options),
      picture_(*window_, x11_, options.language),
      live_(*this, {options.speed, options.language, options.palette, options.session, std::nullopt}) {
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0) {
        frame_interval_us_ = 1'000'000 / mode.refresh_rate;
    }
    picture_.set_scaling(scaling());
    // Text input brings the characters, in the pupil's keyboard layout.
    SDL_StartTextInput();
    if (options.fullscreen) toggle_fullscreen();
}

WindowPlatform::~WindowPlatform() {
    if (X11Display::lost()) {
        // Nothing can be said to the display any more.
        [[maybe_unused]] SDL_Window* window = window_.release();
        video_.abandon();
    }
}

void WindowPlatform::set_icon() {
    Icon icon = window_icon();
    if (SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(icon.pixels.data(), icon.size_px, icon.size_px, 32,
                                                                  icon.size_px * 4, SDL_PIXELFORMAT_ARGB8888)) {
        SDL_SetWindowIcon(window_.get(), picture);
        SDL_FreeSurface(picture);
    }
}

void WindowPlatform::show(const Surface& surface) {
    picture_.show(surface);
    if (picture_.pending() && real_us() - last_present_us_ >= frame_interval_us_) present_now();
}

void WindowPlatform::present(const Overlays& overlays) {
    show_overlays(overlays);
    present_now();
}

void WindowPlatform::show_overlays(Overlays overlays) {
    if (bar_shown() && !bar_may_cover() && covers(picture_.bar_place(overlays.bar), picture_.picture())) {
        bar_until_us_ = 0;  // the lesson waits for a key: its texts come first
    }
    if (!bar_shown()) overlays.bar.clear();
    picture_.set_overlays(overlays);
}

void WindowPlatform::present_now() {
    picture_.present();
    last_present_us_ = real_us();
    if (!icon_set_) {
        // After the first picture: the icon costs milliseconds that need
        // not delay the window's appearing.
        icon_set_ = true;
        set_icon();
    }
}

void WindowPlatform::click(int x, int y) {
    if (bar_shown()) {
        const WindowPicture::ClickTarget target = picture_.at(x, y);
        if (target.on_bar) {
            bar_until_us_ = real_us() + bar_us;
            if (target.button) live_.press(*target.button);
            return;
        }
        if (target.screen_px) live_.tap(int(target.screen_px->x_px), int(target.screen_px->y_px));
        return;
    }
    // A click in the bar's place brings the bar, and does nothing else.
    const Overlays overlays = live_.overlays();
    const BarLayout place = picture_.bar_place(overlays.bar);
    const PixelRect& strip = place.bar;
    const bool in_place = !place.empty() && x >= strip.x && x < strip.x + strip.width && y >= strip.y &&
                          y < strip.y + strip.height;
    if (in_place && (bar_may_cover() || !covers(place, picture_.picture()))) {
        bar_until_us_ = real_us() + bar_us;
        show_overlays(overlays);
        return;
    }
    const WindowPicture::ClickTarget target = picture_.at(x, y);
    if (target.screen_px) live_.tap(int(target.screen_px->x_px), int(target.screen_px->y_px));
}

void WindowPlatform::take_waiting_events() {
    if (events_may_wait()) {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) handle(event);
    }
    after_wait();
}

bool WindowPlatform::events_may_wait() const {
    if (!x11_) return true;
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE || x11_->events_already_queued()) return true;
    pollfd connection{x11_->connection_fd(), POLLIN, 0};
    return ::poll(&connection, 1, 0) != 0;
}

void WindowPlatform::wait(std::optional<std::int64_t> deadline_us) {
    const std::int64_t now = real_us();
    if (beeper_.sounding()) deadline_us = std::min(deadline_us.value_or(now + beep_check_us), now + beep_check_us);
    if (bar_until_us_ > now) deadline_us = std::min(deadline_us.value_or(bar_until_us_), bar_until_us_);
    const int timeout_ms =
        deadline_us ? static_cast<int>(std::clamp<std::int64_t>((*deadline_us - now + 999) / 1000, 0, 1'000'000))
                    : -1;
    SDL_Event event;
    if (x11_) {
        // Sleeps in poll() on the X connection itself: SDL's own wait would
        // sleep the same way, but a signal (Ctrl+C, SIGTERM) ends poll() at
        // once, and so the wait, and a dead connection cannot spin inside SDL.
        // Whatever is buffered goes out first, then the wait.
        if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) != SDL_TRUE && !x11_->flush_and_check_queue() &&
            !X11Display::lost()) {
            pollfd connection{x11_->connection_fd(), POLLIN, 0};
            const int ready = ::poll(&connection, 1, timeout_ms);
            // Ended by a signal (Ctrl+C, SIGTERM): SDL turns it into its
            // quit event when asked for events.
            if (ready < 0) SDL_PumpEvents();
            // The time ran out with nothing come: nothing to ask SDL for.
            if (ready == 0) {
                after_wait();
                return;
            }
        }
    } else if (SDL_WaitEventTimeout(&event, timeout_ms) != 0) {
        handle(event);
    }
    take_waiting_events();
}

void WindowPlatform::after_wait() {
    beeper_.idle();
    show_overlays(live_.overlays());
}

void WindowPlatform::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT: throw ProgramExit{0};
        case SDL_SYSWMEVENT:
            if (x11_ && event.syswm.msg != nullptr) x11_->notice(*event.syswm.msg);
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE: throw ProgramExit{0};
                case SDL_WINDOWEVENT_EXPOSED: picture_.expose(); break;
                case SDL_WINDOWEVENT_SIZE_CHANGED: lay_out(); break;
                default: break;
            }
            break;
        case SDL_KEYDOWN:
            live_.input_by_touch(false);
            key_down(event.key.keysym, event.key.repeat != 0);
            break;
        case SDL_MOUSEBUTTONDOWN:
            // A touch arrives as the mouse event SDL makes of it, once.
            live_.input_by_touch(event.button.which == SDL_TOUCH_MOUSEID);
            if (event.button.button == SDL_BUTTON_LEFT) click(event.button.x, event.button.y);
            break;
        case SDL_TEXTINPUT:
            for (std::string& key : keys_from_text(event.text.text)) live_.typed(std::move(key));
            break;
        default: break;
    }
}

void WindowPlatform::key_down(const SDL_Keysym& keysym, bool repeat) {
    const HostAction action = host_action_of(keysym.sym, keysym.scancode, keysym.mod);
    if (action != HostAction::none) {
        // SDL also calls the second of two presses that a busy X server
        // stamped within 2 ms a repeat, so a step back must not need a
        // press SDL calls fresh: the live host lets the steps repeat.
        live_.reserved(action, repeat);
    } else if (auto key = key_without_text(keysym.sym, keysym.scancode, keysym.mod)) {
        live_.typed(std::move(*key));
    }
}

void WindowPlatform::act_on_requests() {
    if (X11Display::lost()) throw HostError("the display was lost");
}

Scaling WindowPlatform::scaling() const {
    if (options_.scaling) return *options_.scaling;
    // A window forced below the screen's size shows it at 1:1, cut, rather
    // than drop rows and columns of every letter.
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window_.get(), &width, &height);
    if (!full_screen_.on() && (width < Surface::width || height < Surface::height)) return Scaling::whole;
    return Scaling::area;
}

void WindowPlatform::lay_out() { picture_.lay_out(scaling()); }

void WindowPlatform::toggle_fullscreen() {
    if (full_screen_.toggle(window_.get(), !x11_ || x11_->window_manager_does_fullscreen())) lay_out();
}

std::string WindowPlatform::save_picture() {
    const std::vector<unsigned char> png = encode_png(picture_.screen());
    const std::filesystem::path folder = pictures_folder();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    int error = EEXIST;
    std::filesystem::path path;
    for (int attempt = 1; attempt <= 1000 && error == EEXIST; ++attempt) {
        path = folder / picture_name(local, attempt);
        error = write_new_file(path, std::as_bytes(std::span(png)));
    }
    std::string note;
    if (error == 0) {
        std::error_code ignored;
        const std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
        note = std::string(translated(live_.language(), host_word(HostWord::screen_saved_in), text_place::title)) +
               (absolute.empty() ? path : absolute).string();
    } else {
        note = std::string(translated(live_.language(), host_word(HostWord::screen_not_saved_in), text_place::title)) +
               (folder.empty() ? std::string(".") : folder.string()) + ": " + std::generic_category().message(error);
    }
    return note;
}

void WindowPlatform::set_title(std::string_view caption, const TitleState& state) {
    SDL_SetWindowTitle(window_.get(), window_title(caption, state).c_str());
}

}  // namespace

int run_in_window(const WindowOptions& options, const std::function<int(Host&)>& program) {
    WindowPlatform platform(options);
    try {
        return program(platform.host());
    } catch (const ProgramExit& exit) {
        return exit.status;
    }
}

}  // namespace veludra
