// The window host: the screen in an SDL2 window, keys from its keyboard
// events, the time from the wall clock at the PC timer's pace, the beep from
// SDL audio.
//
// The program polls: pause_seconds reads the clock over and over, the menu
// and the key prompt call read_key over and over, and Screen calls show()
// before each of those calls. So each call here is made cheap and idle: a
// second clock reading within one tick sleeps until the next tick, a key poll
// that finds nothing waits up to a blink for an event, and show() presents at
// most once per display frame. Every wait pumps the window's events, so keys
// typed during an animation queue up in order and a closed window ends the
// program from whichever call notices it.
#include "hosts/sdl/window_host.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "hosts/sdl/key_mapping.h"
#include "hosts/common/square_wave.h"
#include "hosts/common/tick_clock.h"
#include "hosts/common/window_geometry.h"

namespace veludra {
namespace {

using SteadyClock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How long a key poll that finds nothing waits for a key: the key prompt's
// marker changes colour at every poll, so this is half its blink.
constexpr milliseconds key_wait{250};
// A clock wait sleeps at most this long before it reads the clock again, so
// that a wall clock set back or forward is noticed.
constexpr int longest_clock_wait_ms = 100;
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
    ~SdlVideo() { SDL_Quit(); }
    SdlVideo(const SdlVideo&) = delete;
    SdlVideo& operator=(const SdlVideo&) = delete;
};

struct WindowDeleter {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};
struct RendererDeleter {
    void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
};
struct TextureDeleter {
    void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
};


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

class WindowHost final : public Host {
public:
    explicit WindowHost(const WindowOptions& options);

    void show(const Surface& surface) override;
    std::string take_key() override;
    std::int32_t clock_hundredths() override;
    void beep() override { beeper_.beep(); }

private:
    // Handles the events already waiting, without blocking.
    void pump_events();
    // Waits up to timeout for one event, then handles it and all that follow.
    void wait_for_events(milliseconds timeout);
    void handle(const SDL_Event& event);
    void present_if_stale();
    void present();
    void upload();
    void toggle_fullscreen();

    SdlVideo video_;
    std::unique_ptr<SDL_Window, WindowDeleter> window_;
    std::unique_ptr<SDL_Renderer, RendererDeleter> renderer_;
    std::unique_ptr<SDL_Texture, TextureDeleter> texture_;
    Beeper beeper_;

    std::deque<std::string> keys_;

    Surface latest_;              // the surface as last shown
    bool stale_ = true;           // latest_ differs from what the window shows
    bool texture_current_ = false;  // the texture holds latest_
    SteadyClock::duration frame_interval_ = milliseconds(16);
    SteadyClock::time_point last_present_{};

    TickReadings readings_;
};

WindowHost::WindowHost(const WindowOptions& options) {
    int scale = options.scale;
    if (scale <= 0) {
        SDL_Rect usable{};
        scale = SDL_GetDisplayUsableBounds(0, &usable) == 0 ? choose_scale({usable.w, usable.h}) : 1;
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_.reset(SDL_CreateWindow("Veludra", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   Surface::width * scale, Surface::height * scale, flags));
    if (!window_) no_display(std::string("no window: ") + SDL_GetError());
    SDL_SetWindowMinimumSize(window_.get(), Surface::width / 2, Surface::height / 2);

    renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_SOFTWARE));
    if (!renderer_) no_display(std::string("no renderer: ") + SDL_GetError());
    texture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, Surface::width, Surface::height));
    if (!texture_) no_display(std::string("no texture: ") + SDL_GetError());

    SDL_DisplayMode mode{};
    if (SDL_GetWindowDisplayMode(window_.get(), &mode) == 0 && mode.refresh_rate > 0) {
        frame_interval_ = std::chrono::microseconds(1'000'000 / mode.refresh_rate);
    }
    // Text input brings the characters, in the pupil's keyboard layout.
    SDL_StartTextInput();
    present();
}

void WindowHost::show(const Surface& surface) {
    if (surface != latest_) {
        latest_ = surface;
        stale_ = true;
        texture_current_ = false;
    }
    if (stale_ && SteadyClock::now() - last_present_ >= frame_interval_) present();
}

std::string WindowHost::take_key() {
    pump_events();
    beeper_.idle();
    if (keys_.empty()) {
        present_if_stale();
        const auto deadline = SteadyClock::now() + key_wait;
        while (keys_.empty()) {
            const auto left = deadline - SteadyClock::now();
            if (left <= SteadyClock::duration::zero()) break;
            // Rounded up, so the last wait reaches the deadline.
            wait_for_events(std::chrono::ceil<milliseconds>(left));
        }
        if (keys_.empty()) return "";
    }
    std::string key = std::move(keys_.front());
    keys_.pop_front();
    return key;
}

std::int32_t WindowHost::clock_hundredths() {
    pump_events();
    beeper_.idle();
    std::int64_t now = local_microseconds_since_midnight();
    std::int64_t tick = tick_at(now);
    if (readings_.must_wait_for_next_tick(tick)) {
        present_if_stale();
        const std::int64_t waited_in = tick;
        while (tick == waited_in) {
            // tick_start(ticks_per_day) is midnight, so the wait at the last
            // tick of the day ends at 0:00.
            const std::int64_t wait_us = tick_start(tick + 1) - now;
            const int wait_ms = static_cast<int>(
                std::clamp<std::int64_t>((wait_us + 999) / 1000, 1, longest_clock_wait_ms));
            wait_for_events(milliseconds(wait_ms));
            now = local_microseconds_since_midnight();
            tick = tick_at(now);
        }
    }
    readings_.record(tick);
    return hundredths_of_tick(tick);
}

void WindowHost::pump_events() {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) handle(event);
}

void WindowHost::wait_for_events(milliseconds timeout) {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, static_cast<int>(timeout.count())) != 0) {
        handle(event);
        pump_events();
    }
}

void WindowHost::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT: throw ProgramExit{0};
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE: throw ProgramExit{0};
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SIZE_CHANGED: present(); break;
                default: break;
            }
            break;
        case SDL_KEYDOWN: {
            const SDL_Keysym& keysym = event.key.keysym;
            if (is_fullscreen_toggle(keysym.sym, keysym.mod)) {
                if (event.key.repeat == 0) toggle_fullscreen();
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

void WindowHost::present_if_stale() {
    if (stale_) present();
}

void WindowHost::present() {
    upload();
    SDL_Renderer* renderer = renderer_.get();
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(renderer, &width, &height);
    const PixelRect shown = letterbox({width, height});
    const SDL_Rect target{shown.x, shown.y, shown.width, shown.height};
    SDL_RenderCopy(renderer, texture_.get(), nullptr, &target);
    SDL_RenderPresent(renderer);
    stale_ = false;
    last_present_ = SteadyClock::now();
}

// Palette indices to the texture's 0xAARRGGBB.
void WindowHost::upload() {
    if (texture_current_) return;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_.get(), nullptr, &pixels, &pitch) != 0) return;
    for (int y = 0; y < Surface::height; ++y) {
        const Colour* from = latest_.row(y);
        auto* to = reinterpret_cast<Uint32*>(static_cast<unsigned char*>(pixels) + y * pitch);
        for (int x = 0; x < Surface::width; ++x) to[x] = 0xFF000000u | palette_rgb[from[x] & 15u];
    }
    SDL_UnlockTexture(texture_.get());
    texture_current_ = true;
}

void WindowHost::toggle_fullscreen() {
    const bool full = (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(window_.get(), full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    present();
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
