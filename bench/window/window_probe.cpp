// Measures the window as a pupil meets it: how long from starting veludra
// until its window shows the menu (the headless run's screenshot, pixel for
// pixel), how much of one core it takes while it waits at the menu and at a
// lesson's key prompt, and how much memory it holds.
//
//   window_probe VELUDRA MENU.PNG [RUNS] [WAIT_SECONDS]
//
// Runs on the display in DISPLAY (the bench script starts a private Xvfb).
#include "x_probe.h"

using namespace probe;

int main(int argc, char** argv) {
    if (argc < 3) fail("usage: window_probe VELUDRA MENU.PNG [RUNS] [WAIT_SECONDS]");
    const char* veludra = argv[1];
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    const std::chrono::seconds wait_span{argc > 4 ? std::max(1, std::atoi(argv[4])) : 10};
    int width = 0, height = 0;
    const std::vector<std::uint32_t> menu = read_png_rgb(argv[2], width, height);

    Display* display = XOpenDisplay(nullptr);
    if (!display) fail("cannot open the display in DISPLAY");
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });

    std::vector<double> startup_ms;
    for (int run = 0; run < runs; ++run) {
        const auto started = Clock::now();
        const pid_t pid = start(veludra);
        std::optional<Window> window;
        const auto deadline = started + 20s;
        bool visible = false;
        while (!visible && Clock::now() < deadline) {
            if (!window) window = window_of(display, pid);
            visible = window && shows(display, *window, menu, width, height);
            if (!visible) std::this_thread::sleep_for(500us);
        }
        if (!visible) fail("the menu never showed");
        startup_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - started).count());
        const bool last = run == runs - 1;
        if (!last) {
            ask_to_close(display, *window);
            if (finish(pid) != 0) fail("closing the window did not end veludra with status 0");
            continue;
        }

        XSetInputFocus(display, *window, RevertToParent, CurrentTime);
        const double menu_cpu = cpu_share_over(pid, wait_span);
        const std::string rss = status_field(pid, "VmRSS");
        const std::string peak = status_field(pid, "VmHWM");
        const std::string threads = status_field(pid, "Threads");
        // The second item's first screen waits at the key prompt, whose
        // marker blinks.
        type("Down Return");
        std::this_thread::sleep_for(500ms);
        const double prompt_cpu = cpu_share_over(pid, wait_span);
        const std::string prompt_rss = status_field(pid, "VmRSS");
        ask_to_close(display, *window);
        const int status = finish(pid);

        std::sort(startup_ms.begin(), startup_ms.end());
        std::printf("start to visible menu: median %.1f ms, best %.1f ms, worst %.1f ms (%d runs)\n",
                    startup_ms[startup_ms.size() / 2], startup_ms.front(), startup_ms.back(), runs);
        std::printf("CPU waiting at the menu: %.3f %% of one core over %lld s\n", menu_cpu,
                    static_cast<long long>(wait_span.count()));
        std::printf("CPU waiting at a key prompt: %.3f %% of one core over %lld s\n", prompt_cpu,
                    static_cast<long long>(wait_span.count()));
        std::printf("resident at the menu: %s (peak %s), threads %s; at the prompt: %s\n", rss.c_str(),
                    peak.c_str(), threads.c_str(), prompt_rss.c_str());
        std::printf("exit status after closing the window: %d\n", status);
    }
    XCloseDisplay(display);
    return 0;
}
