#include "hosts/window/sdl_video.h"

#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include "output/quoting.h"
#include "screen/host.h"

namespace veludra {

void no_display(const std::string& reason) {
    throw HostError("cannot open a window (" + reason +
                    "); without a display, run veludra --headless --keys \"KEYS\"");
}

QuietStandardError::QuietStandardError() : saved_(::dup(STDERR_FILENO)) {
    const int null = ::open("/dev/null", O_WRONLY);
    if (saved_ >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
    if (null >= 0) ::close(null);
}

QuietStandardError::~QuietStandardError() {
    if (saved_ < 0) return;
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
}

SdlVideo::SdlVideo() {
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
    const bool stand_in =
        driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    if (stand_in && (requested == nullptr || std::strstr(requested, driver) == nullptr)) {
        SDL_Quit();
        // A display was named but could not be reached: say which, since the
        // pupil's fix (start it, or name another) is not "there is none".
        const char* x_display = SDL_getenv("DISPLAY");
        const char* wayland_display = SDL_getenv("WAYLAND_DISPLAY");
        if (x_display != nullptr && *x_display != '\0') {
            no_display("the display " + in_quotes(x_display) + " cannot be reached");
        }
        if (wayland_display != nullptr && *wayland_display != '\0') {
            no_display("the Wayland display " + in_quotes(wayland_display) + " cannot be reached");
        }
        no_display(std::string("no display: SDL found only its ") + driver + " driver");
    }
    // A hang-up (the terminal closed, a session ended) and SIGQUIT end the
    // program as SIGTERM does, through SDL's own handler of it, so that the
    // program ends as when the window is closed and a record is placed.
    struct sigaction as_terminate {};
    as_terminate.sa_handler = [](int) { std::raise(SIGTERM); };
    sigemptyset(&as_terminate.sa_mask);
    ::sigaction(SIGHUP, &as_terminate, nullptr);
    ::sigaction(SIGQUIT, &as_terminate, nullptr);
}

SdlVideo::~SdlVideo() {
    std::signal(SIGHUP, SIG_DFL);
    std::signal(SIGQUIT, SIG_DFL);
    if (!abandoned_) SDL_Quit();
}

}  // namespace veludra
