// The window host: the screen in an SDL2 window, keys from its keyboard
// events, the time of day on a steady clock at the PC timer's pace (held
// while paused, faster or slower with --speed), the beep from SDL audio.
//
// The program polls: pause_seconds reads the clock over and over, the menu
// and the key prompt call read_key over and over, and Screen calls show()
// before each of those calls. HostLoop (hosts/interactive) decides when a clock
// reading or a key poll waits and for how long; this file makes each call
// cheap and each wait idle:
//   - show() copies what was drawn since the call before into the host's
//     own copy of the screen, comparing only each row's span that the
//     screen marks drawn on, never the whole box around them, and presents
//     at most once per display frame, keeping the runs it has not
//     presented yet;
//   - presenting scales only the changed runs (the Scaler, hosts/interactive)
//     straight into the window's surface, and sends the display only the
//     rectangles around them (UpdateRects, hosts/interactive);
//   - a wait sleeps on the X connection until an event comes or its time is
//     up, sooner while a beep sounds, a note is on the title or a notice or
//     the key bar is to go away.
// The key bar and the notices (hosts/window/overlay.h) are drawn into the
// window surface over the scaled picture and never into the screen, so F12's
// picture and a recording never hold them. Clicks and taps become keys
// through the pointer rules (hosts/interactive/pointer.h), and so are recorded as
// the keys they stand for.
// Every wait handles the window's events, so keys typed during an animation
// queue up in order, the host's own keys act at once, and a closed window
// ends the program from whichever call notices it.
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
#include "hosts/interactive/host_loop.h"
#include "hosts/interactive/icon.h"
#include "session/keyboard.h"
#include "hosts/interactive/notices.h"
#include "hosts/window/overlay.h"
#include "hosts/window/picture_names.h"
#include "hosts/interactive/pointer.h"
#include "hosts/interactive/scaler.h"
#include "session/tick_clock.h"
#include "hosts/interactive/update_rects.h"
#include "hosts/interactive/window_geometry.h"
#include "hosts/window/window_title.h"
#include "hosts/window/beeper.h"
#include "hosts/window/full_screen.h"
#include "hosts/window/key_mapping.h"
#include "hosts/window/sdl_video.h"
#include "hosts/window/surface_target.h"
#include "hosts/window/x11_display.h"

namespace veludra {
namespace {

using SteadyClock = std::chrono::steady_clock;

// How long the key bar stays after the mouse or a finger was last used.
constexpr std::int64_t bar_us = 5'000'000;
// While a beep sounds, waits end this often to close the device after it.
constexpr std::int64_t beep_check_us = 50'000;
// What a PutImage request costs beside its pixels, in bytes: its 24 bytes
// of header, and its work in xcb and the server (about 400 instructions
// here), which ten more pixels of a rectangle cost about as much as. At 64
// the three-sides construction sends 3.1 times the pixels it changes a
// tick, with a tenth fewer instructions than at the header's 24 bytes alone.
constexpr int x_put_request_bytes = 64;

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

class WindowHost final : public Host, private HostWaits {
public:
    explicit WindowHost(const WindowOptions& options);
    ~WindowHost() override;
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    void show(const Surface& surface) override;
    std::string take_key() override;
    std::int32_t clock_hundredths() override {
        set_animating(true);
        return loop_.clock_hundredths();
    }
    void beep() override { beeper_.beep(); }
    void set_caption(std::string_view caption) override;
    void set_menu(std::span<const int> item_rows, int highlighted) override;
    void set_lesson_keys(LessonKeys keys) override;

private:
    // The waits of HostLoop.
    std::int64_t real_now_us() override { return real_us(); }
    void take_waiting_events() override { pump_events(); }
    void present() override { present_pending(); }
    // Waits for events until the deadline (real microseconds; none: no
    // timeout), ending sooner while a beep sounds or a note is on the title.
    void wait(std::optional<std::int64_t> deadline_us) override;
    // Throws when the display was lost.
    void act_on_requests() override;
    void paused_changed() override;
    void queue_full() override { beeper_.beep(); }

    // Handles the events already waiting, without blocking.
    void pump_events();
    bool events_may_wait() const;
    void handle(const SDL_Event& event);
    void act(HostAction action);
    void click(int x, int y);
    void pointer_used();
    void act_on(const PointerOutcome& outcome);
    // What the overlays show now; a change redraws the whole window.
    struct Overlays {
        std::vector<BarButton> bar;
        std::vector<std::string> notices;
        friend bool operator==(const Overlays&, const Overlays&) = default;
    };
    Overlays overlays_now() const;
    void overlays_may_have_changed();
    // Draws the overlays to show now over the window surface and returns
    // what they cover.
    SDL_Rect draw_overlays();
    // Draws the overlays last drawn again, within clip alone.
    void redraw_overlays(const PixelRect& clip);
    void after_wait();

    void present_pending();
    // Scales the box of the screen into the window surface (the bars too,
    // black, when whole_window) and returns the window's rectangle that it
    // changed; the rectangles to send for it are left in update_rects_.
    SDL_Rect render_picture(PixelBox box, bool whole_window);
    // The box of the screen whose pixels the window's rectangle shows, a
    // pixel more on each side for the blended ones; empty when the rectangle
    // is not all inside the picture.
    PixelBox screen_under(const PixelRect& rect) const;
    // Sends a rectangle of the window surface to the display.
    void send(const SDL_Rect& rect);
    // Sends the rectangles of update_rects_.
    void send_update();
    void lay_out();
    // The program's icon for the window manager and the task bar.
    void set_icon();
    Scaling scaling() const;
    void toggle_fullscreen();
    void save_screen();
    void update_title();
    // The program reads the clock (an animation or a pause) rather than the keys.
    void set_animating(bool animating) {
        if (animating == animating_) return;
        animating_ = animating;
        update_title();
    }

    SdlVideo video_;
    std::unique_ptr<SDL_Window, WindowDeleter> window_;
    std::optional<X11Display> x11_;
    Beeper beeper_;
    const WindowOptions options_;

    Surface shown_;        // the screen as last shown; its changed box is unused
    ChangedRuns changed_;  // what changed in it and is not presented yet
    PixelBox pending_;     // the box around the changed runs
    bool redraw_all_ = true;  // the window surface needs the whole picture and its bars
    bool overlays_changed_ = false;  // the overlays drawn are not the ones to show now
    bool window_shown_ = false;
    SDL_Surface* window_surface_ = nullptr;  // owned by the window
    Scaler scaler_;
    UpdateRects update_rects_{{x_put_request_bytes, 4}};
    std::int64_t frame_interval_us_ = 16'667;
    std::int64_t last_present_us_ = 0;

    FullScreen full_screen_;
    HostLoop loop_;

    std::string caption_;
    PointerRules pointer_;
    bool place_known_ = false;
    Notices notices_;
    std::string title_note_;  // the note as the title shows it now
    std::int64_t bar_until_us_ = 0;
    Overlays drawn_overlays_;  // as last drawn into the window surface
    SDL_Rect overlays_rect_{};  // what they cover there
    BarLayout bar_layout_;
    RoomPalette palette_ = options_.palette;
    bool animating_ = false;
};

WindowHost::WindowHost(const WindowOptions& options)
    : options_(options), loop_(*this, local_microseconds_since_midnight(), options.speed), notices_(options.language) {
    loop_.set_session(options.session);
    SDL_Rect usable{};
    const bool known = SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0;
    // Unasked, the window leaves room for its frame; asked for, a factor
    // must at least fit the usable part of the display.
    int scale = options.scale > 0 ? options.scale : known ? choose_scale({usable.w, usable.h}) : 1;
    const int fits = known ? whole_factor({usable.w, usable.h}) : scale;
    if (scale > fits) {
        std::cerr << "veludra: --scale " << scale << " does not fit the display; using --scale " << fits << '\n';
        scale = fits;
    }
    // Hidden until the program has drawn its first picture, which follows
    // the window's appearing at once (present_pending).
    window_.reset(SDL_CreateWindow("Veludra", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   Surface::width * scale, Surface::height * scale,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN));
    if (!window_) no_display(std::string("no window: ") + SDL_GetError());
    // Below 640 x 480 every letter would lose rows of pixels.
    SDL_SetWindowMinimumSize(window_.get(), Surface::width, Surface::height);
    x11_ = X11Display::of(window_.get());

    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0) {
        frame_interval_us_ = 1'000'000 / mode.refresh_rate;
    }
    // Text input brings the characters, in the pupil's keyboard layout.
    SDL_StartTextInput();
    scaler_.set_palette(palette_rgb_of(palette_));
    notices_.show_hint(Place::menu, real_us());
    update_title();
    if (options.fullscreen) toggle_fullscreen();
}

void WindowHost::set_icon() {
    Icon icon = window_icon();
    if (SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(icon.pixels.data(), icon.size_px, icon.size_px, 32,
                                                                  icon.size_px * 4, SDL_PIXELFORMAT_ARGB8888)) {
        SDL_SetWindowIcon(window_.get(), picture);
        SDL_FreeSurface(picture);
    }
}

WindowHost::~WindowHost() {
    if (X11Display::lost()) {
        // Nothing can be said to the display any more.
        [[maybe_unused]] SDL_Window* window = window_.release();
        video_.abandon();
    }
}

void WindowHost::show(const Surface& surface) {
    const PixelBox box = surface.changed();
    if (!box.empty()) {
        pending_ = pending_.united(changed_.take_changes(surface, shown_, box));
        loop_.drawn();
    }
    if ((!pending_.empty() || redraw_all_ || overlays_changed_) && real_us() - last_present_us_ >= frame_interval_us_) {
        present_pending();
    }
}

std::string WindowHost::take_key() {
    set_animating(false);
    return loop_.take_key();
}

void WindowHost::set_caption(std::string_view caption) {
    caption_ = caption;
    update_title();
}

void WindowHost::set_menu(std::span<const int> item_rows, int highlighted) {
    const bool entered = place_known_ && pointer_.place() != Place::menu;
    pointer_.menu(item_rows, highlighted);
    place_known_ = true;
    if (entered) notices_.show_hint(Place::menu, real_us());
    overlays_may_have_changed();
}

void WindowHost::set_lesson_keys(LessonKeys keys) {
    pointer_.lesson(keys);
    notices_.show_hint(pointer_.place(), real_us());
    overlays_may_have_changed();
}

void WindowHost::paused_changed() {
    notices_.set_paused(loop_.paused());
    // The picture says "In pausa" by the time the title does.
    overlays_may_have_changed();
    present_pending();
    update_title();
}

WindowHost::Overlays WindowHost::overlays_now() const {
    const std::int64_t now = real_us();
    Overlays overlays;
    if (now < bar_until_us_) overlays.bar = pointer_.bar(loop_.paused());
    overlays.notices = notices_.lines(now);
    return overlays;
}

void WindowHost::overlays_may_have_changed() {
    if (overlays_now() != drawn_overlays_) overlays_changed_ = true;
}

SDL_Rect WindowHost::draw_overlays() {
    drawn_overlays_ = overlays_now();
    bar_layout_ = {};
    const Overlays& overlays = drawn_overlays_;
    if (overlays.bar.empty() && overlays.notices.empty()) return {};
    const PixelSize area{window_surface_->w, window_surface_->h};
    if (!overlays.bar.empty()) bar_layout_ = lay_out_bar(area, scaler_.picture(), overlays.bar, options_.language);
    redraw_overlays(everywhere);
    PixelRect covered{};
    if (!overlays.bar.empty()) covered = bar_layout_.bar;
    if (!overlays.notices.empty()) {
        const PixelRect notices = notices_rect(area, scaler_.picture(), overlays.notices.size());
        if (covered.width == 0) {
            covered = notices;
        } else {
            const int top = std::min(covered.y, notices.y);
            const int bottom = std::max(covered.y + covered.height, notices.y + notices.height);
            covered = {0, top, area.width, bottom - top};
        }
    }
    return {covered.x, covered.y, covered.width, covered.height};
}

void WindowHost::redraw_overlays(const PixelRect& clip) {
    const Overlays& overlays = drawn_overlays_;
    if (overlays.bar.empty() && overlays.notices.empty()) return;
    SDL_Surface* surface = window_surface_;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    const PixelTarget target = target_of(*surface);
    draw_bar(target, bar_layout_, overlays.bar, options_.language, clip);
    draw_notices(target, {surface->w, surface->h}, scaler_.picture(), overlays.notices, clip);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
}

void WindowHost::pointer_used() {
    const bool was_shown = real_us() < bar_until_us_;
    bar_until_us_ = real_us() + bar_us;
    if (!was_shown) overlays_may_have_changed();
}

void WindowHost::click(int x, int y) {
    const bool bar_was_shown = real_us() < bar_until_us_;
    pointer_used();
    if (bar_was_shown) {
        const std::size_t index = button_at(bar_layout_, x, y);
        if (index < drawn_overlays_.bar.size()) {
            act_on(PointerRules::press(drawn_overlays_.bar[index]));
            return;
        }
        if (y >= bar_layout_.bar.y && y < bar_layout_.bar.y + bar_layout_.bar.height) return;
    }
    const PixelRect& picture = scaler_.picture();
    if (picture.width <= 0 || picture.height <= 0 || x < picture.x || y < picture.y) return;
    const int x_px = int((long long)(x - picture.x) * Surface::width / picture.width);
    const int y_px = int((long long)(y - picture.y) * Surface::height / picture.height);
    act_on(pointer_.tap(x_px, y_px, loop_.keys_waiting()));
}

void WindowHost::act_on(const PointerOutcome& outcome) {
    for (const std::string& key : outcome.keys) loop_.push_key(key);
    act(outcome.action);
    if (outcome.extra == HostExtra::next_palette) {
        palette_ = next_room_palette(palette_);
        scaler_.set_palette(palette_rgb_of(palette_));
        redraw_all_ = true;
    }
}

void WindowHost::pump_events() {
    if (events_may_wait()) {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) handle(event);
    }
    after_wait();
}

// SDL reads the connection several times whenever it is asked for events;
// an animation asks many times a tick, mostly for nothing. So SDL is asked
// only when it has events of its own queued (ones it sends itself, a window
// resized by the program), Xlib has some, or the connection has bytes.
bool WindowHost::events_may_wait() const {
    if (!x11_) return true;
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE || x11_->events_already_queued()) return true;
    pollfd connection{x11_->connection_fd(), POLLIN, 0};
    return ::poll(&connection, 1, 0) != 0;
}

void WindowHost::wait(std::optional<std::int64_t> deadline_us) {
    const std::int64_t now = real_us();
    if (beeper_.sounding()) deadline_us = std::min(deadline_us.value_or(now + beep_check_us), now + beep_check_us);
    std::optional<std::int64_t> change_us = notices_.next_change_us(now);
    if (bar_until_us_ > now) change_us = std::min(change_us.value_or(bar_until_us_), bar_until_us_);
    if (change_us) deadline_us = std::min(deadline_us.value_or(*change_us), *change_us);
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
    pump_events();
}

void WindowHost::after_wait() {
    beeper_.idle();
    if (!title_note_.empty() && notices_.note(real_us()).empty()) update_title();
    overlays_may_have_changed();
}

void WindowHost::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT: throw ProgramExit{0};
        case SDL_SYSWMEVENT:
            if (x11_ && event.syswm.msg != nullptr) x11_->notice(*event.syswm.msg);
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE: throw ProgramExit{0};
                case SDL_WINDOWEVENT_EXPOSED:
                    if (window_surface_ != nullptr && !redraw_all_) send({0, 0, window_surface_->w, window_surface_->h});
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED: lay_out(); break;
                default: break;
            }
            break;
        case SDL_KEYDOWN: {
            const SDL_Keysym& keysym = event.key.keysym;
            const HostAction action = host_action_of(keysym.sym, keysym.scancode, keysym.mod);
            if (action != HostAction::none) {
                // A held key repeats: the toggles happen once a press, the
                // steps go on. SDL also calls the second of two presses that
                // a busy X server stamped within 2 ms a repeat, so a step
                // back must not need a press SDL calls fresh.
                if (event.key.repeat == 0 || acts_while_held(action)) act(action);
            } else if (auto key = key_without_text(keysym.sym, keysym.scancode, keysym.mod)) {
                loop_.push_key(std::move(*key));
            }
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
            // A touch arrives as the mouse event SDL makes of it, once.
            if (event.button.button == SDL_BUTTON_LEFT) click(event.button.x, event.button.y);
            break;
        case SDL_MOUSEMOTION: pointer_used(); break;
        case SDL_TEXTINPUT:
            for (std::string& key : keys_from_text(event.text.text)) loop_.push_key(std::move(key));
            break;
        default: break;
    }
}

void WindowHost::act(HostAction action) {
    switch (action) {
        case HostAction::none: break;
        case HostAction::fullscreen: toggle_fullscreen(); break;
        case HostAction::save_screen:
            save_screen();
            if (options_.session != nullptr) options_.session->mark();
            break;
        case HostAction::pause:
            // The menu has nothing to hold.
            if (!caption_.empty()) loop_.set_paused(!loop_.paused());
            break;
        case HostAction::back_to_menu:
            if (!caption_.empty()) loop_.leave_lesson();
            break;
        case HostAction::step_back: loop_.step_back(); break;
        case HostAction::step_forward: loop_.step_forward(); break;
        case HostAction::copy_link: break;
    }
}

void WindowHost::act_on_requests() {
    if (X11Display::lost()) throw HostError("the display was lost");
}

Scaling WindowHost::scaling() const {
    return options_.scaling.value_or(full_screen_.on() ? Scaling::area : Scaling::whole);
}

void WindowHost::lay_out() {
    window_surface_ = SDL_GetWindowSurface(window_.get());
    if (window_surface_ == nullptr) return;
    scaler_.place(picture_rect({window_surface_->w, window_surface_->h}, scaling()), scaling());
    redraw_all_ = true;
    if (window_shown_) present_pending();
}

void WindowHost::present_pending() {
    if (!window_shown_) {
        // The window is mapped first and its picture follows in the same
        // call: the window surface, the first touch of its pixels and the
        // icon cost milliseconds that need not delay the window's appearing,
        // and the picture is the program's first, drawn already.
        window_shown_ = true;
        SDL_ShowWindow(window_.get());
        lay_out();  // the surface at the size the window got, and all of the picture
        set_icon();
        return;
    }
    if (window_surface_ == nullptr) lay_out();
    if (window_surface_ == nullptr) return;
    if (!redraw_all_ && !overlays_changed_ && pending_.empty()) return;
    overlays_may_have_changed();
    // Overlays that changed (a notice gone): the picture goes back under the
    // old ones and the new go on top. Old ones that reach past the picture,
    // over the bars, need the whole window.
    PixelBox box = pending_;
    const SDL_Rect old_overlays = overlays_rect_;
    if (overlays_changed_ && !redraw_all_) {
        const PixelBox under = screen_under({old_overlays.x, old_overlays.y, old_overlays.w, old_overlays.h});
        if (under.empty() && old_overlays.w > 0 && old_overlays.h > 0) {
            redraw_all_ = true;
        } else {
            changed_.mark(under);
            box = box.united(under);
        }
    }
    const bool whole = redraw_all_;
    const SDL_Rect covered = render_picture(whole ? PixelBox{0, 0, Surface::width, Surface::height} : box, whole);
    if (whole || overlays_changed_) {
        overlays_rect_ = draw_overlays();
    } else if (SDL_HasIntersection(&covered, &overlays_rect_) == SDL_TRUE) {
        // Where the picture was drawn over them they go on top again, so the
        // rectangles of the picture hold all that changed.
        for (const PixelRect& rect : update_rects_.rects()) redraw_overlays(rect);
    }
    if (whole) {
        send({0, 0, window_surface_->w, window_surface_->h});
    } else {
        send_update();
        if (overlays_changed_ && overlays_rect_.w > 0 && overlays_rect_.h > 0) send(overlays_rect_);
    }
    overlays_changed_ = false;
    redraw_all_ = false;
    pending_ = {};
    last_present_us_ = real_us();
}

PixelBox WindowHost::screen_under(const PixelRect& rect) const {
    const PixelRect& picture = scaler_.picture();
    if (rect.width <= 0 || rect.height <= 0 || picture.width <= 0 || picture.height <= 0) return {};
    if (rect.x < picture.x || rect.y < picture.y || rect.x + rect.width > picture.x + picture.width ||
        rect.y + rect.height > picture.y + picture.height) {
        return {};
    }
    const auto down = [](long long offset, int screen, int target) { return int(offset * screen / target); };
    const auto up = [](long long offset, int screen, int target) {
        return int((offset * screen + target - 1) / target);
    };
    return {std::max(down(rect.x - picture.x, Surface::width, picture.width) - 1, 0),
            std::max(down(rect.y - picture.y, Surface::height, picture.height) - 1, 0),
            std::min(up(rect.x + rect.width - picture.x, Surface::width, picture.width) + 1, Surface::width),
            std::min(up(rect.y + rect.height - picture.y, Surface::height, picture.height) + 1, Surface::height)};
}

SDL_Rect WindowHost::render_picture(PixelBox box, bool whole_window) {
    SDL_Surface* surface = window_surface_;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return {};
    const PixelTarget target = target_of(*surface);
    PixelRect changed{};
    update_rects_.clear();
    if (whole_window) {
        scaler_.render_all(shown_, target);
    } else {
        changed = scaler_.render_changes(shown_, changed_, box, target, &update_rects_);
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    changed_.rendered(box.top, box.bottom);
    return {changed.x, changed.y, changed.width, changed.height};
}

// Small rectangles (an animation's step) go through plain PutImages, which
// need no reply; large ones (the first frame, a resize) through SDL's
// shared-memory update, which copies nothing through the connection.
void WindowHost::send(const SDL_Rect& rect) {
    const long long area = static_cast<long long>(rect.w) * rect.h;
    const long long window_area = static_cast<long long>(window_surface_->w) * window_surface_->h;
    const PixelRect whole{rect.x, rect.y, rect.w, rect.h};
    if (x11_ && area * 4 <= window_area && x11_->put(*window_surface_, std::span(&whole, 1))) return;
    SDL_UpdateWindowSurfaceRects(window_.get(), &rect, 1);
}

void WindowHost::send_update() {
    if (update_rects_.empty()) return;
    const long long window_area = static_cast<long long>(window_surface_->w) * window_surface_->h;
    if (x11_ && update_rects_.area() * 4 <= window_area && x11_->put(*window_surface_, update_rects_.rects())) return;
    const PixelRect bounds = update_rects_.bounds();
    const SDL_Rect rect{bounds.x, bounds.y, bounds.width, bounds.height};
    SDL_UpdateWindowSurfaceRects(window_.get(), &rect, 1);
}

void WindowHost::toggle_fullscreen() {
    if (full_screen_.toggle(window_.get(), !x11_ || x11_->window_manager_does_fullscreen())) lay_out();
}

void WindowHost::save_screen() {
    const std::vector<unsigned char> png = encode_png(shown_);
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
        note = std::string(translated(options_.language, host_word(HostWord::screen_saved_in), text_place::title)) +
               (absolute.empty() ? path : absolute).string();
    } else {
        note = std::string(translated(options_.language, host_word(HostWord::screen_not_saved_in), text_place::title)) +
               (folder.empty() ? std::string(".") : folder.string()) + ": " + std::generic_category().message(error);
    }
    notices_.show_note(std::move(note), real_us());
    update_title();
    overlays_may_have_changed();
}

void WindowHost::update_title() {
    title_note_ = notices_.note(real_us());
    SDL_SetWindowTitle(window_.get(),
                       window_title(caption_, {loop_.paused(), title_note_, options_.language, animating_}).c_str());
}

}  // namespace

int run_in_window(const WindowOptions& options, const std::function<int(Host&)>& program) {
    WindowHost host(options);
    try {
        return program(host);
    } catch (const ProgramExit& exit) {
        return exit.status;
    }
}

}  // namespace veludra
