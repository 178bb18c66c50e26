// The window host: the screen in an SDL2 window, keys from its keyboard
// events, the time of day on a steady clock at the PC timer's pace (held
// while paused, faster or slower with --speed), the beep from SDL audio.
//
// The program polls: pause_seconds reads the clock over and over, the menu
// and the key prompt call read_key over and over, and Screen calls show()
// before each of those calls. So each call here is made cheap and idle:
//   - show() copies only the box drawn since the call before into the
//     host's own copy of the screen and presents at most once per display
//     frame, keeping the union of the boxes it has not presented yet;
//   - presenting converts and scales only that box, straight into the
//     window's surface, and sends only its rectangle to the display;
//   - a clock reading that must wait sleeps until the clock's next tick;
//   - a key poll that finds nothing waits up to a blink (250 ms) for a key;
//     one that follows an empty poll with nothing drawn and no clock read in
//     between waits for the next event without any timeout, since nothing
//     on the screen can change by itself then (the menu, a centre lesson).
// Every wait handles the window's events, so keys typed during an animation
// queue up in order, the host's own keys act at once, and a closed window
// ends the program from whichever call notices it.
#include "hosts/sdl/window_host.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "hosts/common/icon.h"
#include "hosts/common/key_polls.h"
#include "hosts/common/keyboard.h"
#include "hosts/common/picture_names.h"
#include "hosts/common/square_wave.h"
#include "hosts/common/tick_clock.h"
#include "hosts/common/window_geometry.h"
#include "hosts/common/window_title.h"
#include "files/output_files.h"
#include "files/png_reader.h"
#include "files/png_writer.h"
#include "hosts/sdl/key_mapping.h"
#include "hosts/sdl/x11_display.h"

namespace veludra {
namespace {

using SteadyClock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How long a key poll that finds nothing waits for a key: the key prompt's
// marker changes colour at every poll, so this is half its blink.
constexpr std::int64_t key_wait_us = 250'000;
// How long the title says where a picture went.
constexpr std::int64_t note_us = 4'000'000;
// While a beep sounds, waits end this often to close the device after it.
constexpr std::int64_t beep_check_us = 50'000;
// Silence after each beep, so that the device plays the whole tone out
// before it is closed again.
constexpr int beep_tail_ms = 100;

[[noreturn]] void no_display(const std::string& reason) {
    throw HostError("cannot open a window (" + reason +
                    "); without a display, run veludra --headless --keys \"KEYS\"");
}

// Keeps standard error quiet while it lives. The libraries under SDL print
// their own complaints when a machine has no display or no sound device
// (ALSA's above all); the program says what matters itself, or nothing when
// the only loss is sound.
class QuietStandardError {
public:
    QuietStandardError() : saved_(::dup(STDERR_FILENO)) {
        const int null = ::open("/dev/null", O_WRONLY);
        if (saved_ >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
        if (null >= 0) ::close(null);
    }
    ~QuietStandardError() {
        if (saved_ < 0) return;
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int saved_;
};

// SDL's video subsystem for the life of the window. SDL falls back to its
// offscreen or dummy driver when it finds no display; the program would then
// run unseen, so that counts as no display unless SDL_VIDEODRIVER asked for it.
class SdlVideo {
public:
    SdlVideo() {
        // The software path: one thread and a few megabytes, against the
        // hundred megabytes and dozens of threads that a GL renderer on Mesa
        // costs, for a 16-colour screen that changes a few lines at a time.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
        // Without a display the windowing libraries under SDL print their own
        // complaints (Wayland's about XDG_RUNTIME_DIR, say); the message below
        // says what matters in one line.
        const int status = [] {
            const QuietStandardError quiet;
            return SDL_Init(SDL_INIT_VIDEO);
        }();
        if (status != 0) no_display(std::string("no display: ") + SDL_GetError());
        const char* driver = SDL_GetCurrentVideoDriver();
        const char* requested = SDL_getenv("SDL_VIDEODRIVER");
        const bool stand_in = driver != nullptr && (std::strcmp(driver, "offscreen") == 0 ||
                                                    std::strcmp(driver, "dummy") == 0);
        if (stand_in && (requested == nullptr || std::strstr(requested, driver) == nullptr)) {
            SDL_Quit();
            no_display(std::string("no display: SDL found only its ") + driver + " driver");
        }
    }
    ~SdlVideo() {
        if (!abandoned_) SDL_Quit();
    }
    // After the display was lost SDL's clean-up would talk to a dead
    // connection; the process ends right after, so leave it be.
    void abandon() { abandoned_ = true; }
    SdlVideo(const SdlVideo&) = delete;
    SdlVideo& operator=(const SdlVideo&) = delete;

private:
    bool abandoned_ = false;
};

struct WindowDeleter {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};

std::int64_t real_us() {
    return std::chrono::duration_cast<std::chrono::microseconds>(SteadyClock::now().time_since_epoch()).count();
}

// The time of day the program's clock starts at: the wall clock's, or for
// the pacing benchmark the one in VELUDRA_BENCH_TIME_OF_DAY (HH:MM or
// HH:MM:SS), so that a lesson's pace can be measured at any hour.
std::int64_t starting_time_of_day_us() {
    if (const char* faked = std::getenv("VELUDRA_BENCH_TIME_OF_DAY")) {
        int hours = 0, minutes = 0, seconds = 0;
        if (std::sscanf(faked, "%d:%d:%d", &hours, &minutes, &seconds) >= 2 && hours >= 0 && hours < 24 &&
            minutes >= 0 && minutes < 60 && seconds >= 0 && seconds < 60) {
            return ((std::int64_t{hours} * 60 + minutes) * 60 + seconds) * 1'000'000;
        }
    }
    return local_microseconds_since_midnight();
}


// The beeper. The audio device is opened when a beep comes and closed once
// the tone has played out, so a program that waits holds no audio thread.
// Without a sound device a beep is silence, and no error.
class Beeper {
public:
    Beeper() = default;
    ~Beeper() { close(); }
    Beeper(const Beeper&) = delete;
    Beeper& operator=(const Beeper&) = delete;

    // A beep that comes while the last one still sounds is dropped, so that
    // a key held down never leaves a queue of beeps behind it.
    void beep() {
        if (device_ != 0 && SDL_GetQueuedAudioSize(device_) > 0) return;
        if (!open()) return;
        SDL_QueueAudio(device_, samples_.data(),
                       static_cast<Uint32>(samples_.size() * sizeof(samples_[0])));
        SDL_PauseAudioDevice(device_, 0);
    }

    // Closes a device whose beep has played out.
    void idle() {
        if (device_ != 0 && SDL_GetQueuedAudioSize(device_) == 0) close();
    }
    bool sounding() const { return device_ != 0; }

private:
    bool open() {
        if (device_ != 0) return true;
        if (unavailable_) return false;
        const QuietStandardError quiet;
        if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            unavailable_ = true;
            return false;
        }
        SDL_AudioSpec wanted{};
        wanted.freq = Tone{}.sample_rate;
        wanted.format = AUDIO_S16SYS;
        wanted.channels = 1;
        wanted.samples = 1024;
        // No changes allowed: SDL converts to whatever the device plays.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
        if (device_ == 0) {
            // No sound device: let go of the audio drivers (and their
            // threads) and stay silent from now on.
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            unavailable_ = true;
            return false;
        }
        if (samples_.empty()) {
            samples_ = square_wave(Tone{});
            samples_.resize(samples_.size() + std::size_t(Tone{}.sample_rate) * beep_tail_ms / 1000, 0);
        }
        return true;
    }

    void close() {
        if (device_ == 0) return;
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }

    SDL_AudioDeviceID device_ = 0;
    bool unavailable_ = false;
    std::vector<std::int16_t> samples_;
};

// The icon as installed beside the program (cmake --install puts it in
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
        const std::filesystem::path installed = installed_icon_path(program, "io.github.veludra.Veludra", size_px);
        if (std::optional<std::vector<std::uint32_t>> pixels = read_argb_png(installed, size_px)) {
            return {size_px, std::move(*pixels)};
        }
    }
    return {size_px, draw_icon(size_px)};
}

class WindowHost final : public Host {
public:
    explicit WindowHost(const WindowOptions& options);
    ~WindowHost() override;
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    void show(const Surface& surface) override;
    std::string take_key() override;
    std::int32_t clock_hundredths() override;
    void beep() override { beeper_.beep(); }
    void set_caption(std::string_view caption) override;

private:
    // Handles the events already waiting, without blocking.
    void pump_events();
    bool events_may_wait() const;
    // Waits for events until the deadline (real microseconds; none: no
    // timeout), ending sooner while a beep sounds or a note is on the title.
    void wait_for_events(std::optional<std::int64_t> deadline_us);
    void handle(const SDL_Event& event);
    void act(HostAction action);
    // Throws what the events asked for: the display lost, back to the menu.
    void act_on_requests();
    // Blocks while the lesson is paused, handling events.
    void wait_while_paused();
    void after_wait();

    void present_pending();
    SDL_Rect render_picture(PixelBox box, bool whole_window);
    // Sends a rectangle of the window surface to the display.
    void send(const SDL_Rect& rect);
    void lay_out();
    Scaling scaling() const;
    void toggle_fullscreen();
    void save_screen();
    void update_title();

    SdlVideo video_;
    std::unique_ptr<SDL_Window, WindowDeleter> window_;
    std::optional<X11Display> x11_;
    Beeper beeper_;
    const WindowOptions options_;

    std::deque<std::string> keys_;
    bool back_to_menu_ = false;

    Surface shown_;                 // the screen as last shown; its changed box is unused
    // What changed but is not presented yet: each row's run of changed
    // pixels, and the box around them all.
    struct RowSpan {
        int left = 0;
        int right = 0;
    };
    std::array<RowSpan, Surface::height> dirty_rows_{};
    PixelBox pending_;
    bool redraw_all_ = true;        // the window surface needs the whole picture and its bars
    bool window_shown_ = false;
    SDL_Surface* window_surface_ = nullptr;  // owned by the window
    PixelRect picture_{};           // where the picture lies in the window
    std::vector<SampleTap> taps_x_;
    std::vector<SampleTap> taps_y_;
    std::int64_t frame_interval_us_ = 16'667;
    std::int64_t last_present_us_ = 0;

    // Full screen: by the window manager when one can, else by covering the
    // display with the window ourselves (restored_ is where it was).
    bool fullscreen_ = false;
    std::optional<SDL_Rect> restored_;

    ProgramClock clock_;
    TickReadings readings_;
    // For the waits of key polls: the last poll found no key, and since then
    // nothing was drawn and the clock was not read.
    KeyPolls key_polls_;

    std::string caption_;
    std::string note_;
    std::int64_t note_until_us_ = 0;
};

WindowHost::WindowHost(const WindowOptions& options)
    : options_(options), clock_(starting_time_of_day_us(), real_us(), options.speed) {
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
    // Hidden until the first picture is ready, so that the window shows the
    // menu the moment it appears.
    window_.reset(SDL_CreateWindow("Veludra", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   Surface::width * scale, Surface::height * scale,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN));
    if (!window_) no_display(std::string("no window: ") + SDL_GetError());
    // Below 640 x 480 every letter would lose rows of pixels.
    SDL_SetWindowMinimumSize(window_.get(), Surface::width, Surface::height);
    x11_ = X11Display::of(window_.get());
    Icon icon = window_icon();
    if (SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(icon.pixels.data(), icon.size_px, icon.size_px, 32,
                                                                  icon.size_px * 4, SDL_PIXELFORMAT_ARGB8888)) {
        SDL_SetWindowIcon(window_.get(), picture);
        SDL_FreeSurface(picture);
    }

    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0) {
        frame_interval_us_ = 1'000'000 / mode.refresh_rate;
    }
    // Text input brings the characters, in the pupil's keyboard layout.
    SDL_StartTextInput();
    update_title();
    if (options.fullscreen) toggle_fullscreen();
    lay_out();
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
        // Within the box, each row's changed run: a line across the box
        // changes a few pixels of each row, and only those are converted.
        for (int y = box.top; y < box.bottom; ++y) {
            const Colour* from = surface.row(y);
            Colour* to = shown_.row(y);
            int left = box.left;
            int right = box.right;
            while (left < right && from[left] == to[left]) ++left;
            while (right > left && from[right - 1] == to[right - 1]) --right;
            if (left == right) continue;
            std::copy(from + left, from + right, to + left);
            RowSpan& dirty = dirty_rows_[std::size_t(y)];
            dirty = dirty.left == dirty.right ? RowSpan{left, right}
                                              : RowSpan{std::min(dirty.left, left), std::max(dirty.right, right)};
            pending_ = pending_.united({left, y, right, y + 1});
        }
        key_polls_.drawn();
    }
    if ((!pending_.empty() || redraw_all_) && real_us() - last_present_us_ >= frame_interval_us_) {
        present_pending();
    }
}

std::string WindowHost::take_key() {
    pump_events();
    act_on_requests();
    wait_while_paused();
    if (keys_.empty()) {
        present_pending();
        const std::optional<std::int64_t> deadline =
            key_polls_.may_wait_without_limit() ? std::nullopt : std::optional<std::int64_t>(real_us() + key_wait_us);
        while (keys_.empty() && (!deadline || real_us() < *deadline)) {
            wait_for_events(deadline);
            act_on_requests();
            wait_while_paused();
        }
        key_polls_.polled(!keys_.empty());
        if (keys_.empty()) return "";
    } else {
        key_polls_.polled(true);
    }
    std::string key = std::move(keys_.front());
    keys_.pop_front();
    if (options_.keys_read != nullptr) options_.keys_read->push_back(key);
    return key;
}

std::int32_t WindowHost::clock_hundredths() {
    // No events are read here unless the reading waits: at most two
    // readings a tick go by without a wait, and every wait reads them.
    act_on_requests();
    wait_while_paused();
    key_polls_.clock_read();
    std::int64_t tick = tick_at(clock_.time_of_day_us(real_us()));
    if (readings_.must_wait_for_next_tick(tick)) {
        present_pending();
        const std::int64_t waited_in = tick;
        while (tick == waited_in) {
            const std::int64_t now = real_us();
            wait_for_events(now + clock_.real_us_to_next_tick(now));
            act_on_requests();
            wait_while_paused();
            tick = tick_at(clock_.time_of_day_us(real_us()));
        }
    }
    readings_.record(tick);
    return hundredths_of_tick(tick);
}

void WindowHost::set_caption(std::string_view caption) {
    caption_ = caption;
    update_title();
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

void WindowHost::wait_for_events(std::optional<std::int64_t> deadline_us) {
    const std::int64_t now = real_us();
    if (beeper_.sounding()) deadline_us = std::min(deadline_us.value_or(now + beep_check_us), now + beep_check_us);
    if (!note_.empty()) deadline_us = std::min(deadline_us.value_or(note_until_us_), note_until_us_);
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
    if (!note_.empty() && real_us() >= note_until_us_) {
        note_.clear();
        update_title();
    }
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
                // A held key repeats; the host's actions happen once a press.
                if (event.key.repeat == 0) act(action);
            } else if (auto key = key_without_text(keysym.sym, keysym.scancode, keysym.mod)) {
                keys_.push_back(std::move(*key));
            }
            break;
        }
        case SDL_TEXTINPUT:
            for (std::string& key : keys_from_text(event.text.text)) keys_.push_back(std::move(key));
            break;
        default: break;
    }
}

void WindowHost::act(HostAction action) {
    switch (action) {
        case HostAction::none: break;
        case HostAction::fullscreen: toggle_fullscreen(); break;
        case HostAction::save_screen: save_screen(); break;
        case HostAction::pause:
            // The menu has nothing to hold.
            if (caption_.empty()) break;
            if (clock_.paused()) {
                clock_.resume(real_us());
            } else {
                clock_.pause(real_us());
            }
            update_title();
            break;
        case HostAction::back_to_menu:
            if (!caption_.empty()) back_to_menu_ = true;
            break;
    }
}

void WindowHost::act_on_requests() {
    if (X11Display::lost()) throw HostError("the display was lost");
    if (back_to_menu_) {
        back_to_menu_ = false;
        keys_.clear();
        // Recorded where it happened, so that a replay leaves the lesson too.
        if (options_.keys_read != nullptr) options_.keys_read->push_back(back_to_menu_entry);
        clock_.resume(real_us());
        update_title();
        throw BackToMenu{};
    }
}

void WindowHost::wait_while_paused() {
    while (clock_.paused()) {
        present_pending();
        wait_for_events(std::nullopt);
        act_on_requests();
    }
}

Scaling WindowHost::scaling() const { return options_.scaling.value_or(fullscreen_ ? Scaling::sharp : Scaling::whole); }

void WindowHost::lay_out() {
    window_surface_ = SDL_GetWindowSurface(window_.get());
    if (window_surface_ == nullptr) return;
    const PixelRect picture = picture_rect({window_surface_->w, window_surface_->h}, scaling());
    if (picture != picture_ || taps_x_.empty()) {
        picture_ = picture;
        const int factor = whole_factor({picture.width, picture.height});
        taps_x_ = sample_taps(Surface::width, factor, picture.width);
        taps_y_ = sample_taps(Surface::height, factor, picture.height);
    }
    redraw_all_ = true;
    if (window_shown_) present_pending();
}

void WindowHost::present_pending() {
    if (window_surface_ == nullptr) lay_out();
    if (window_surface_ == nullptr) return;
    if (!redraw_all_ && pending_.empty()) return;
    if (!window_shown_) {
        // The whole picture goes into the hidden window's surface first, so
        // that it is sent the moment the window is mapped.
        render_picture({0, 0, Surface::width, Surface::height}, true);
        redraw_all_ = false;
        pending_ = {};
        window_shown_ = true;
        SDL_ShowWindow(window_.get());
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(window_.get(), &width, &height);
        if (width == window_surface_->w && height == window_surface_->h) {
            send({0, 0, width, height});
        } else {
            lay_out();  // a window manager gave it another size
        }
        last_present_us_ = real_us();
        return;
    }
    const bool whole = redraw_all_;
    const SDL_Rect covered = render_picture(whole ? PixelBox{0, 0, Surface::width, Surface::height} : pending_, whole);
    if (whole) {
        send({0, 0, window_surface_->w, window_surface_->h});
    } else if (covered.w > 0 && covered.h > 0) {
        send(covered);
    }
    redraw_all_ = false;
    pending_ = {};
    last_present_us_ = real_us();
}

// Converts the box of the screen (palette indices) into the window surface's
// pixels through the sampling taps (the bars too, black, when whole_window),
// and returns the window's rectangle that it changed.
SDL_Rect WindowHost::render_picture(PixelBox box, bool whole_window) {
    SDL_Surface* surface = window_surface_;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return {};
    const SDL_PixelFormat* format = surface->format;
    const int bytes = format->BytesPerPixel;
    if (whole_window) SDL_FillRect(surface, nullptr, SDL_MapRGB(format, 0, 0, 0));
    Uint32 palette[16];
    for (int i = 0; i < 16; ++i) {
        const std::uint32_t rgb = palette_rgb[std::size_t(i)];
        palette[i] = SDL_MapRGB(format, Uint8(rgb >> 16), Uint8(rgb >> 8), Uint8(rgb));
    }
    const auto blend = [&](std::uint32_t a, std::uint32_t b, int w) {
        return std::uint32_t(blend_channel(int(a >> 16 & 255), int(b >> 16 & 255), w)) << 16 |
               std::uint32_t(blend_channel(int(a >> 8 & 255), int(b >> 8 & 255), w)) << 8 |
               std::uint32_t(blend_channel(int(a & 255), int(b & 255), w));
    };

    const TargetSpan across = target_span(taps_x_, box.left, box.right);
    const TargetSpan down = target_span(taps_y_, box.top, box.bottom);
    // Only what lies inside the window (the picture is cut when the window
    // is smaller than 640 x 480).
    const int left = std::max(across.begin, -picture_.x);
    const int right = std::min(across.end, surface->w - picture_.x);
    const int top = std::max(down.begin, -picture_.y);
    const int bottom = std::min(down.end, surface->h - picture_.y);
    const auto out_row = [&](int ty) {
        return static_cast<unsigned char*>(surface->pixels) + std::ptrdiff_t(picture_.y + ty) * surface->pitch +
               std::ptrdiff_t(picture_.x) * bytes;
    };
    // The target columns of each source row's changed run.
    const auto columns = [&](int source_row) -> TargetSpan {
        if (whole_window) return {left, right};
        const RowSpan& dirty = dirty_rows_[std::size_t(source_row)];
        if (dirty.left == dirty.right) return {};
        const TargetSpan span = target_span(taps_x_, dirty.left, dirty.right);
        return {std::max(span.begin, left), std::min(span.end, right)};
    };
    for (int ty = top; ty < bottom; ++ty) {
        const SampleTap& row = taps_y_[std::size_t(ty)];
        unsigned char* out = out_row(ty);
        TargetSpan span = columns(row.first);
        if (row.second_weight != 0) {
            const TargetSpan also = columns(row.second);
            if (also.begin < also.end) {
                span = span.begin < span.end ? TargetSpan{std::min(span.begin, also.begin), std::max(span.end, also.end)}
                                             : also;
            }
        }
        if (span.begin >= span.end) continue;
        // A row that reads the same source row as the one above it (the
        // whole factor's repeats) is a copy of it.
        if (ty > top && row.second_weight == 0 && taps_y_[std::size_t(ty - 1)] == row) {
            std::memcpy(out + std::ptrdiff_t(span.begin) * bytes, out_row(ty - 1) + std::ptrdiff_t(span.begin) * bytes,
                        std::size_t(span.end - span.begin) * std::size_t(bytes));
            continue;
        }
        const Colour* upper = shown_.row(row.first);
        const Colour* lower = shown_.row(row.second);
        if (bytes == 4 && row.second_weight == 0) {
            auto* pixels = reinterpret_cast<Uint32*>(out);
            for (int tx = span.begin; tx < span.end; ++tx) {
                const SampleTap& column = taps_x_[std::size_t(tx)];
                if (column.second_weight == 0) {
                    pixels[tx] = palette[upper[column.first] & 15u];
                } else {
                    const std::uint32_t rgb = blend(palette_rgb[upper[column.first] & 15u],
                                                    palette_rgb[upper[column.second] & 15u], column.second_weight);
                    pixels[tx] = SDL_MapRGB(format, Uint8(rgb >> 16), Uint8(rgb >> 8), Uint8(rgb));
                }
            }
            continue;
        }
        for (int tx = span.begin; tx < span.end; ++tx) {
            const SampleTap& column = taps_x_[std::size_t(tx)];
            Uint32 pixel = 0;
            if (row.second_weight == 0 && column.second_weight == 0) {
                pixel = palette[upper[column.first] & 15u];
            } else {
                const std::uint32_t top_mix = blend(palette_rgb[upper[column.first] & 15u],
                                                    palette_rgb[upper[column.second] & 15u], column.second_weight);
                const std::uint32_t bottom_mix = blend(palette_rgb[lower[column.first] & 15u],
                                                       palette_rgb[lower[column.second] & 15u], column.second_weight);
                const std::uint32_t rgb = blend(top_mix, bottom_mix, row.second_weight);
                pixel = SDL_MapRGB(format, Uint8(rgb >> 16), Uint8(rgb >> 8), Uint8(rgb));
            }
            std::memcpy(out + std::ptrdiff_t(tx) * bytes, &pixel, std::size_t(bytes));
        }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    for (int y = box.top; y < box.bottom; ++y) dirty_rows_[std::size_t(y)] = {};
    if (left >= right || top >= bottom) return {};
    return {picture_.x + left, picture_.y + top, right - left, bottom - top};
}

// A small rectangle (an animation's step) goes through a plain PutImage,
// which needs no reply; a large one (the first frame, a resize) through
// SDL's shared-memory update, which copies nothing through the connection.
void WindowHost::send(const SDL_Rect& rect) {
    const long long area = static_cast<long long>(rect.w) * rect.h;
    const long long window_area = static_cast<long long>(window_surface_->w) * window_surface_->h;
    if (x11_ && area * 4 <= window_area && x11_->put(*window_surface_, rect)) return;
    SDL_UpdateWindowSurfaceRects(window_.get(), &rect, 1);
}

void WindowHost::toggle_fullscreen() {
    SDL_Window* window = window_.get();
    const bool to_full = !fullscreen_;
    if (x11_ && !x11_->window_manager_does_fullscreen()) {
        // Nobody would answer a request for the full screen: cover the
        // display with the window, and put it back where it was.
        if (to_full) {
            SDL_Rect bounds{};
            const int display = std::max(SDL_GetWindowDisplayIndex(window), 0);
            if (SDL_GetDisplayBounds(display, &bounds) != 0) return;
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
        return;  // the window stays as it was
    }
    fullscreen_ = to_full;
    lay_out();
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
    if (error == 0) {
        std::error_code ignored;
        const std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
        note_ = "schermata salvata in " + (absolute.empty() ? path : absolute).string();
    } else {
        note_ = "schermata non salvata in " + (folder.empty() ? std::string(".") : folder.string()) + ": " +
                std::generic_category().message(error);
    }
    note_until_us_ = real_us() + note_us;
    update_title();
}

void WindowHost::update_title() {
    SDL_SetWindowTitle(window_.get(), window_title(caption_, {clock_.paused(), note_}).c_str());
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
