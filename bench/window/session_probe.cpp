// The window at a moment of a long session, against its floors in the same
// run, taking turns: for each key file (a session of N keys) the headless
// run of the keys, the window's own start (no keys), and the window opened
// at the keys' moment (--keys-file): its start to its MapNotify, whether
// the window showed its picture whole the moment it was mapped, its
// resident memory there, and a step back (Page Up) to the screen of the
// keys but the last. Prints, for each N, the medians and the ratios the
// goals are about: the opening within 1.1x the headless run plus the
// window's own start, the step back within 1.2x of the first file's, the
// memory within 2 MB of the first file's.
//
//   session_probe VELUDRA RUNS KEYS_1 SHOT_1 BACK_1 [KEYS_2 SHOT_2 BACK_2 ...]
//
// SHOT and BACK are headless screenshots (--scale 1) of the keys and of the
// keys but the last. Run by bench/window/session, on a display of its own.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "x_probe.h"

using namespace probe;

namespace {

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double ms_since(Clock::time_point from) {
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

pid_t launch(const std::vector<std::string>& arguments, bool quiet = false) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (quiet) {
            std::freopen("/dev/null", "w", stdout);
        }
        std::vector<char*> argv;
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

double headless_ms(const std::string& veludra, const std::string& keys) {
    const auto from = Clock::now();
    const pid_t pid = launch({veludra, "--headless", "--keys-file", keys});
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) fail("the headless run failed");
    return ms_since(from);
}

struct Opened {
    pid_t pid = 0;
    Window window = 0;
    double to_map_ms = 0;
    bool whole_at_map = false;
};

// Starts the window and waits for its MapNotify; with `expected`, looks at
// once whether the window shows it.
Opened open_window(Display* display, const std::vector<std::string>& arguments,
                   const std::vector<std::uint32_t>* expected, int width, int height, Ignored hint) {
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    while (XPending(display) > 0) {
        XEvent ignored;
        XNextEvent(display, &ignored);
    }
    Opened opened;
    const auto from = Clock::now();
    opened.pid = launch(arguments);
    const auto deadline = from + 120s;
    while (opened.window == 0) {
        if (Clock::now() > deadline) fail("the window never mapped");
        if (XPending(display) == 0) {
            pollfd connection{ConnectionNumber(display), POLLIN, 0};
            ::poll(&connection, 1, 100);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify) {
            opened.to_map_ms = ms_since(from);
            opened.window = event.xmap.window;
        }
    }
    if (expected != nullptr) opened.whole_at_map = shows(display, opened.window, *expected, width, height, hint);
    XSelectInput(display, DefaultRootWindow(display), NoEventMask);
    return opened;
}

void wait_for(Display* display, Window window, const std::vector<std::uint32_t>& expected, int width, int height,
              Ignored hint, const char* what) {
    for (const auto deadline = Clock::now() + 120s; !shows(display, window, expected, width, height, hint);) {
        if (Clock::now() > deadline) fail(std::string("the window never showed ") + what);
    }
}

void close_window(Display* display, const Opened& opened) {
    ask_to_close(display, opened.window);
    if (finish(opened.pid) != 0) std::fprintf(stderr, "session_probe: the window did not end with status 0\n");
}

struct Session {
    std::string keys;
    std::vector<std::uint32_t> shot, back;
    std::vector<double> headless, bare, opening, step_back, rss_kb;
    int whole = 0, starts = 0;
};

double kb_of(const std::string& field) { return std::atof(field.c_str()); }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6 || (argc - 3) % 3 != 0) fail("usage: session_probe VELUDRA RUNS KEYS SHOT BACK [KEYS SHOT BACK ...]");
    const std::string veludra = argv[1];
    const int runs = std::max(1, std::atoi(argv[2]));
    int width = 0, height = 0;
    std::vector<Session> sessions;
    for (int i = 3; i + 2 < argc; i += 3) {
        Session session;
        session.keys = argv[i];
        session.shot = read_png_rgb(argv[i + 1], width, height);
        session.back = read_png_rgb(argv[i + 2], width, height);
        sessions.push_back(std::move(session));
    }
    // The hint of the keys, over the top of the screen for its first seconds.
    constexpr Ignored hint{0, 0, 639, 31};
    Display* display = XOpenDisplay(nullptr);
    if (!display) fail("cannot open the display in DISPLAY");
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });

    for (int run = 0; run < runs; ++run) {
        for (Session& session : sessions) {
            session.headless.push_back(headless_ms(veludra, session.keys));
            {
                const Opened bare = open_window(display, {veludra, "--scale", "1"}, nullptr, width, height, hint);
                session.bare.push_back(bare.to_map_ms);
                close_window(display, bare);
            }
            const Opened opened = open_window(display, {veludra, "--scale", "1", "--keys-file", session.keys},
                                              &session.shot, width, height, hint);
            session.opening.push_back(opened.to_map_ms);
            ++session.starts;
            session.whole += opened.whole_at_map;
            wait_for(display, opened.window, session.shot, width, height, hint, "the keys' screen");
            session.rss_kb.push_back(kb_of(status_field(opened.pid, "VmRSS")));
            XSetInputFocus(display, opened.window, RevertToParent, CurrentTime);
            XSync(display, False);
            const auto pressed = Clock::now();
            type("Prior");
            wait_for(display, opened.window, session.back, width, height, hint, "the step back's screen");
            session.step_back.push_back(ms_since(pressed));
            close_window(display, opened);
        }
    }

    const Session& first = sessions.front();
    std::printf("%d runs of each, in turns\n\n", runs);
    std::printf("%-28s %10s %10s %10s %8s %11s %8s %9s %8s %7s\n", "keys file", "headless", "bare win", "opening",
                "ratio", "step back", "ratio", "resident", "+MB", "whole");
    for (const Session& session : sessions) {
        const double floor = median(session.headless) + median(session.bare);
        std::printf("%-28s %8.1fms %8.1fms %8.1fms %7.2fx %9.1fms %7.2fx %7.1fMB %+7.2f %4d/%d\n",
                    session.keys.substr(session.keys.rfind('/') + 1).c_str(), median(session.headless),
                    median(session.bare), median(session.opening), median(session.opening) / floor,
                    median(session.step_back), median(session.step_back) / median(first.step_back),
                    median(session.rss_kb) / 1024, (median(session.rss_kb) - median(first.rss_kb)) / 1024,
                    session.whole, session.starts);
    }
    std::printf("\nthe goals: opening within 1.1x the headless run plus the bare window's start; the step back "
                "within 1.2x of the first file's; resident within 2 MB of the first file's; whole at every map\n");
    XCloseDisplay(display);
}
