// Measures the pace of a construction in the real window: from the key that
// starts the two-sides lesson's construction to the moment the window shows
// its last piece of the third side (the headless run's final screenshot, the
// blinking marker left out), and the CPU share of one core meanwhile.
//
//   pacing_probe VELUDRA FIRST_PROMPT.PNG BUILT.PNG
//
// The pauses of that construction last whole ticks of the 18.2 Hz clock: 20
// angle steps and 20 swing steps of 0.5 s (9 or 10 ticks each), 16 slide
// positions of 0.05 s (1 or 2) and the 20 pieces of the third side before its
// last of 0.2 s (4), about 27 s in all. Which count each pause takes depends on the clock's
// readings, so the probe works them out from the time of day at the key.
#include <ctime>

#include "x_probe.h"

using namespace probe;

namespace {

constexpr std::int64_t ticks_per_day = 1573040;
constexpr double tick_s = 86400.0 / ticks_per_day;

std::int64_t tick_now() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    const double fraction =
        std::chrono::duration<double>(since_epoch).count() - double(now);
    const double seconds = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction;
    return std::int64_t(seconds * ticks_per_day / 86400.0);
}

// The clock as the program reads it: the tick's hundredths, over 100, as a single.
float clock_seconds(std::int64_t tick) {
    return float(double((tick % ticks_per_day) * 8640000 / ticks_per_day) / 100.0);
}

// The ticks that the construction's pauses last from the tick it starts in,
// each pause reading its start and then the clock until it has moved on by
// at least its length, exactly as the program does.
int construction_ticks(std::int64_t tick) {
    std::vector<float> pauses(20, 0.5f);
    pauses.insert(pauses.end(), 16, 0.05f);
    pauses.insert(pauses.end(), 20, 0.5f);
    // The last piece's own pause comes after it is drawn.
    pauses.insert(pauses.end(), 20, 0.2f);
    const std::int64_t first = tick;
    for (const float d : pauses) {
        const float t0 = clock_seconds(tick);
        for (;;) {
            ++tick;
            double elapsed = double(clock_seconds(tick)) - t0;
            if (elapsed < 0) elapsed += 86400;
            if (elapsed >= d) break;
        }
    }
    return int(tick - first);
}

// The key prompt's marker at row 30, column 56 blinks: leave its cell out.
constexpr Ignored marker{55 * 8, 29 * 16, 56 * 8 - 1, 30 * 16 - 1};

template <typename Ready>
Clock::time_point wait_until(Ready ready, std::chrono::seconds limit, const char* what) {
    for (const auto deadline = Clock::now() + limit; Clock::now() < deadline;) {
        if (ready()) return Clock::now();
        std::this_thread::sleep_for(5ms);
    }
    fail(std::string("the window never showed ") + what);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) fail("usage: pacing_probe VELUDRA FIRST_PROMPT.PNG BUILT.PNG");
    int width = 0, height = 0;
    const std::vector<std::uint32_t> first_prompt = read_png_rgb(argv[2], width, height);
    const std::vector<std::uint32_t> built = read_png_rgb(argv[3], width, height);

    Display* display = XOpenDisplay(nullptr);
    if (!display) fail("cannot open the display in DISPLAY");
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });

    const pid_t pid = start(argv[1]);
    std::optional<Window> window;
    wait_until([&] { return bool(window = window_of(display, pid)); }, 20s, "its window");
    XSetInputFocus(display, *window, RevertToParent, CurrentTime);
    XSync(display, False);

    type("Down Return");
    wait_until([&] { return shows(display, *window, first_prompt, width, height, marker); }, 20s,
               "the lesson's first prompt");
    const std::int64_t cpu_before = cpu_ns(pid);
    type("x");
    const auto started = Clock::now();
    const int ticks = construction_ticks(tick_now());
    const auto finished =
        wait_until([&] { return shows(display, *window, built, width, height, marker); }, 60s,
                   "the finished construction");
    const std::int64_t cpu_after = cpu_ns(pid);
    ask_to_close(display, *window);
    const int status = finish(pid);
    XCloseDisplay(display);

    const double took_s = std::chrono::duration<double>(finished - started).count();
    const double expected_s = ticks * tick_s;
    std::printf("two-sides construction: %.2f s from the key to the last piece; its pauses take "
                "%d ticks, %.2f s, on the 18.2 Hz clock (%+.1f %%)\n",
                took_s, ticks, expected_s, 100.0 * (took_s - expected_s) / expected_s);
    std::printf("CPU while it animates: %.2f %% of one core\n",
                100.0 * double(cpu_after - cpu_before) / (took_s * 1e9));
    std::printf("exit status after closing the window: %d\n", status);
    return 0;
}
