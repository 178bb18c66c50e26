// Measures the window as a pupil meets it, beside the floors in the same run
// on the same display: the plainest SDL2 window (blank_window) and the
// plainest X client that wakes once a tick and sends a 16 x 16 picture
// (tick_client):
//   - from start to the window mapped (the MapNotify the probe sees on the
//     root window), from then to its first complete frame (blue in the
//     bottom corner for the blank window, the menu's last item for veludra;
//     both send a whole frame in one shared-memory request, so that means
//     all of it; veludra's is then compared with the menu whole, the hint
//     above it left out) and from start to the visible menu; the two
//     programs take turns, run by run;
//   - wakeups a second (context switches of all threads) and CPU share of
//     one core while waiting at the menu, at a key prompt (its marker
//     blinks) and while the three-sides construction animates, the last
//     against the tick client's and an SDL window's that wakes and shows as
//     often (sdl_tick_client), in rounds that take turns (the client, then
//     a fresh veludra's construction, then the SDL window), as the median
//     and the range of the rounds' ratios: one span of the client alone
//     varies by a third from the next on a shared machine;
//   - resident memory.
//
//   window_probe VELUDRA BLANK_WINDOW TICK_CLIENT SDL_TICK_CLIENT MENU.PNG [RUNS] [WAIT_SECONDS] [ROUNDS]
//
// Runs on the display in DISPLAY (the bench script starts a private Xvfb).
#include <poll.h>

#include "x_probe.h"

using namespace probe;

namespace {

struct Started {
    pid_t pid = 0;
    Window window = 0;
    double to_map_ms = 0;
    double map_to_frame_ms = 0;
};

bool has_pid(Display* display, Window window, pid_t pid) {
    const Atom pid_atom = XInternAtom(display, "_NET_WM_PID", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                           &data) != Success ||
        data == nullptr) {
        return false;
    }
    const bool same = items == 1 && pid_t(*reinterpret_cast<unsigned long*>(data)) == pid;
    XFree(data);
    return same;
}

// Whether any pixel of the rectangle has the colour.
bool region_has(Display* display, Window window, int x, int y, int width, int height, std::uint32_t colour) {
    XImage* image = XGetImage(display, window, x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!image) return false;
    bool found = false;
    for (int row = 0; row < height && !found; ++row) {
        for (int column = 0; column < width && !found; ++column) {
            found = (XGetPixel(image, column, row) & 0xFFFFFF) == colour;
        }
    }
    XDestroyImage(image);
    return found;
}

// Starts a program, waits for its window's MapNotify, then for the colour
// to appear in the rectangle.
Started start_and_watch(Display* display, const std::vector<std::string>& arguments, int x, int y, int width,
                        int height, std::uint32_t colour) {
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    while (XPending(display) > 0) {
        XEvent ignored;
        XNextEvent(display, &ignored);
    }
    Started started;
    const auto launched = Clock::now();
    started.pid = ::fork();
    if (started.pid == 0) {
        std::vector<char*> argv;
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    const auto deadline = launched + 20s;
    std::optional<Clock::time_point> mapped;
    while (!mapped) {
        if (Clock::now() > deadline) fail("the window never mapped");
        if (XPending(display) == 0) {
            pollfd connection{ConnectionNumber(display), POLLIN, 0};
            ::poll(&connection, 1, 100);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify && has_pid(display, event.xmap.window, started.pid)) {
            mapped = Clock::now();
            started.window = event.xmap.window;
        }
    }
    while (!region_has(display, started.window, x, y, width, height, colour)) {
        if (Clock::now() > deadline) fail("the first frame never came");
    }
    const auto frame = Clock::now();
    XSelectInput(display, DefaultRootWindow(display), NoEventMask);
    started.to_map_ms = std::chrono::duration<double, std::milli>(*mapped - launched).count();
    started.map_to_frame_ms = std::chrono::duration<double, std::milli>(frame - *mapped).count();
    return started;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void print_cost(const char* what, const IdleCost& cost) {
    std::printf("  %-36s %7.1f wakeups/s, %6.3f %% of one core\n", what, cost.wakeups_per_s, cost.cpu_percent);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6) {
        fail("usage: window_probe VELUDRA BLANK_WINDOW TICK_CLIENT SDL_TICK_CLIENT MENU.PNG [RUNS] [WAIT_SECONDS] [ROUNDS]");
    }
    const std::string veludra = argv[1];
    const std::string blank = argv[2];
    const std::string tick_client = argv[3];
    const std::string sdl_tick_client = argv[4];
    const int runs = argc > 6 ? std::max(1, std::atoi(argv[6])) : 5;
    const std::chrono::seconds wait_span{argc > 7 ? std::max(1, std::atoi(argv[7])) : 10};
    const int rounds = argc > 8 ? std::max(1, std::atoi(argv[8])) : 5;
    int width = 0, height = 0;
    const std::vector<std::uint32_t> menu = read_png_rgb(argv[5], width, height);
    // The hint of the keys, over the top of the menu for its first seconds.
    constexpr Ignored hint{0, 0, 639, 31};

    Display* display = XOpenDisplay(nullptr);
    if (!display) fail("cannot open the display in DISPLAY");
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });

    // The tick client's cost, before veludra's runs.
    const auto tick_floor = [&](const std::string& client) {
        const Started started = start_and_watch(display, {client}, 312, 232, 16, 16, 0);
        std::this_thread::sleep_for(1s);
        const IdleCost cost = cost_over(started.pid, wait_span);
        ask_to_close(display, started.window);
        if (finish(started.pid) != 0) fail((client + " did not end with status 0").c_str());
        return cost;
    };

    // The blank window and veludra take turns: first frame, then (the last
    // time) the cost at rest.
    std::vector<double> blank_map_ms, blank_frame_ms;
    IdleCost blank_rest;
    std::vector<double> map_ms, start_ms, frame_ms;
    for (int run = 0; run < runs; ++run) {
        const bool last = run == runs - 1;
        {
            const Started started = start_and_watch(display, {blank}, 624, 464, 16, 16, 0x0000AA);
            blank_map_ms.push_back(started.to_map_ms);
            blank_frame_ms.push_back(started.map_to_frame_ms);
            if (last) {
                std::this_thread::sleep_for(1s);
                blank_rest = cost_over(started.pid, wait_span);
            }
            // Closed this early, SDL sometimes trips over an X error of its
            // own (BadWindow in a SendEvent) and exits 1; that says nothing of
            // the figures above, so it is only noted.
            std::this_thread::sleep_for(100ms);
            ask_to_close(display, started.window);
            if (finish(started.pid) != 0) std::fprintf(stderr, "window_probe: the blank window ended with an X error\n");
        }
        // veludra: the menu's title "Veludra" in yellow at row 5, column 22.
        const auto launched = Clock::now();
        Started started = start_and_watch(display, {veludra, "--scale", "1"}, 14 * 8, 19 * 16, 30 * 8, 16,
                                          0xFFFFFF);
        // The whole first frame goes out in one shared-memory request, so
        // its last item seen means all of it: checked, not timed.
        if (!shows(display, started.window, menu, width, height, hint)) fail("the first frame was not the whole menu");
        start_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - launched).count());
        map_ms.push_back(started.to_map_ms);
        frame_ms.push_back(started.map_to_frame_ms);
        if (!last) {
            ask_to_close(display, started.window);
            if (finish(started.pid) != 0) fail("closing the window did not end veludra with status 0");
            continue;
        }
        XSetInputFocus(display, started.window, RevertToParent, CurrentTime);
        XSync(display, False);
        // Past the first poll's blink-long wait.
        std::this_thread::sleep_for(1s);
        const IdleCost at_menu = cost_over(started.pid, wait_span);
        const std::string rss = status_field(started.pid, "VmRSS");
        const std::string threads = status_field(started.pid, "Threads");
        // The three-sides lesson's first screen waits at a key prompt; any
        // key then starts its construction, 35 s of 0.05 s pauses.
        type("Return");
        std::this_thread::sleep_for(1s);
        const IdleCost at_prompt = cost_over(started.pid, wait_span);
        ask_to_close(display, started.window);
        const int status = finish(started.pid);

        // The construction's cost, in rounds that take turns with the floors.
        std::vector<double> against_xcb, against_sdl, animating_cpu, xcb_cpu, sdl_cpu;
        std::string peak;
        for (int round = 0; round < rounds; ++round) {
            const IdleCost xcb = tick_floor(tick_client);
            Started lesson = start_and_watch(display, {veludra, "--scale", "1"}, 14 * 8, 19 * 16, 30 * 8, 16, 0xFFFFFF);
            XSetInputFocus(display, lesson.window, RevertToParent, CurrentTime);
            XSync(display, False);
            std::this_thread::sleep_for(1s);
            type("Return");
            std::this_thread::sleep_for(1s);
            type("x");
            std::this_thread::sleep_for(2s);
            const IdleCost animating = cost_over(lesson.pid, wait_span);
            peak = status_field(lesson.pid, "VmHWM");
            ask_to_close(display, lesson.window);
            if (finish(lesson.pid) != 0) fail("closing the window did not end veludra with status 0");
            const IdleCost sdl = tick_floor(sdl_tick_client);
            animating_cpu.push_back(animating.cpu_percent);
            xcb_cpu.push_back(xcb.cpu_percent);
            sdl_cpu.push_back(sdl.cpu_percent);
            against_xcb.push_back(animating.cpu_percent / xcb.cpu_percent);
            against_sdl.push_back(animating.cpu_percent / sdl.cpu_percent);
        }

        std::printf("start to the window mapped (median of %d runs, taking turns):\n", runs);
        std::printf("  %-36s %7.1f ms\n", "blank SDL window", median(blank_map_ms));
        std::printf("  %-36s %7.1f ms (%.2fx)\n", "veludra", median(map_ms), median(map_ms) / median(blank_map_ms));
        std::printf("first complete frame after the window is mapped:\n");
        std::printf("  %-36s %7.2f ms\n", "blank SDL window", median(blank_frame_ms));
        std::printf("  %-36s %7.2f ms\n", "veludra's menu", median(frame_ms));
        std::printf("  start to a complete frame: %.1f ms against %.1f ms (%.2fx)\n",
                    median(start_ms), median(blank_map_ms) + median(blank_frame_ms),
                    median(start_ms) / (median(blank_map_ms) + median(blank_frame_ms)));
        std::printf("start to visible menu: median %.1f ms, best %.1f ms, worst %.1f ms\n", median(start_ms),
                    *std::min_element(start_ms.begin(), start_ms.end()),
                    *std::max_element(start_ms.begin(), start_ms.end()));
        std::printf("cost over %lld s:\n", static_cast<long long>(wait_span.count()));
        print_cost("blank SDL window, at rest", blank_rest);
        print_cost("veludra, waiting at the menu", at_menu);
        print_cost("veludra, at a key prompt (blinking)", at_prompt);
        const auto range = [](const std::vector<double>& values) {
            const auto [low, high] = std::minmax_element(values.begin(), values.end());
            char text[64];
            std::snprintf(text, sizeof text, "median %.3f, %.3f to %.3f", median(values), *low, *high);
            return std::string(text);
        };
        std::printf("while the three-sides construction animates, %d rounds taking turns, %% of one core:\n", rounds);
        std::printf("  %-36s %s\n", "veludra", range(animating_cpu).c_str());
        std::printf("  %-36s %s\n", "tick client (xcb)", range(xcb_cpu).c_str());
        std::printf("  %-36s %s\n", "SDL tick client", range(sdl_cpu).c_str());
        std::printf("  against the tick client, round by round: %s x\n", range(against_xcb).c_str());
        std::printf("  against the SDL tick client, round by round: %s x\n", range(against_sdl).c_str());
        std::printf("resident at the menu: %s, threads %s; peak %s\n", rss.c_str(), threads.c_str(), peak.c_str());
        std::printf("exit status after closing the window: %d\n", status);
    }
    XCloseDisplay(display);
    return 0;
}
