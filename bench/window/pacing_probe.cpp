// Measures the pace of a construction in the real window: from the key that
// starts it to the moment the window shows its last piece (the headless
// run's final screenshot, the blinking marker left out), and the CPU share of
// one core meanwhile, against the ticks of the 18.2 Hz clock that its pauses
// last. A pause lasts until the clock's hundredths have moved on by its own
// hundredths, so each 0.05 s pause is one tick (readings step by 5 or 6
// hundredths), 0.2 s four, 0.5 s nine or ten, depending on where the steps
// fall; the probe works the count out from the time of day at the key.
//
//   pacing_probe VELUDRA FIRST_PROMPT.PNG BUILT.PNG "KEYS TO THE PROMPT" PAUSES LABEL
//
// PAUSES lists the construction's pauses in order as COUNTxSECONDS, comma
// separated ("637x0.05"). With VELUDRA_BENCH_TIME_OF_DAY=HH:MM in the
// environment and fake_time_of_day.so in LD_PRELOAD (bench/window/run sets
// both), the program's clock (and so this count) starts at that hour.
#include <cmath>
#include <ctime>
#include <sstream>

#include "x_probe.h"

using namespace probe;

namespace {

constexpr std::int64_t ticks_per_day = 1573040;
constexpr double tick_s = 86400.0 / ticks_per_day;

double wall_seconds_of_day() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    const double fraction = std::chrono::duration<double>(since_epoch).count() - double(now);
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction;
}

// The program's time of day at the start: the faked hour, or the wall clock.
double starting_seconds_of_day() {
    if (const char* faked = std::getenv("VELUDRA_BENCH_TIME_OF_DAY")) {
        int hours = 0, minutes = 0, seconds = 0;
        if (std::sscanf(faked, "%d:%d:%d", &hours, &minutes, &seconds) >= 2) {
            return hours * 3600.0 + minutes * 60.0 + seconds;
        }
    }
    return wall_seconds_of_day();
}

std::int64_t tick_of(double seconds_of_day) {
    return std::int64_t(std::fmod(seconds_of_day, 86400.0) * ticks_per_day / 86400.0);
}

std::int64_t hundredths_of(std::int64_t tick) { return (tick % ticks_per_day) * 8640000 / ticks_per_day; }

std::vector<float> parse_pauses(const std::string& text) {
    std::vector<float> pauses;
    std::stringstream list(text);
    for (std::string item; std::getline(list, item, ',');) {
        int count = 0;
        float seconds = 0;
        if (std::sscanf(item.c_str(), "%dx%f", &count, &seconds) != 2) fail("bad PAUSES item " + item);
        pauses.insert(pauses.end(), std::size_t(count), seconds);
    }
    return pauses;
}

// The ticks the pauses last from the tick the first starts in: each reads
// its start and then the clock until it has moved on by its hundredths.
int construction_ticks(std::int64_t tick, const std::vector<float>& pauses) {
    const std::int64_t first = tick;
    for (const float d : pauses) {
        const std::int64_t wanted = std::lround(double(d) * 100);
        const std::int64_t start = hundredths_of(tick);
        for (;;) {
            ++tick;
            std::int64_t elapsed = hundredths_of(tick) - start;
            if (elapsed < 0) elapsed += 8640000;
            if (elapsed >= wanted) break;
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
    if (argc < 7) fail("usage: pacing_probe VELUDRA FIRST_PROMPT.PNG BUILT.PNG \"KEYS\" PAUSES LABEL");
    int width = 0, height = 0;
    const std::vector<std::uint32_t> first_prompt = read_png_rgb(argv[2], width, height);
    const std::vector<std::uint32_t> built = read_png_rgb(argv[3], width, height);
    const std::vector<float> pauses = parse_pauses(argv[5]);

    Display* display = XOpenDisplay(nullptr);
    if (!display) fail("cannot open the display in DISPLAY");
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });

    const double program_start_s = starting_seconds_of_day();
    const auto launched = Clock::now();
    const pid_t pid = start(argv[1]);
    std::optional<Window> window;
    wait_until([&] { return bool(window = window_of(display, pid)); }, 20s, "its window");
    XSetInputFocus(display, *window, RevertToParent, CurrentTime);
    XSync(display, False);

    type(argv[4]);
    wait_until([&] { return shows(display, *window, first_prompt, width, height, marker); }, 20s,
               "the lesson's first prompt");
    const std::int64_t cpu_before = cpu_ns(pid);
    type("x");
    const auto started = Clock::now();
    const double at_key_s = program_start_s + std::chrono::duration<double>(started - launched).count();
    const int ticks = construction_ticks(tick_of(at_key_s), pauses);
    const auto finished =
        wait_until([&] { return shows(display, *window, built, width, height, marker); }, 120s,
                   "the finished construction");
    const std::int64_t cpu_after = cpu_ns(pid);
    ask_to_close(display, *window);
    const int status = finish(pid);
    XCloseDisplay(display);

    const double took_s = std::chrono::duration<double>(finished - started).count();
    const double expected_s = ticks * tick_s;
    const int hour = int(at_key_s / 3600) % 24;
    const int minute = int(at_key_s / 60) % 60;
    std::printf("%s, key at %02d:%02d: %.2f s from the key to the last piece; its %zu pauses take %d ticks, "
                "%.2f s, on the 18.2 Hz clock (%+.1f %%); CPU %.2f %% of one core; exit status %d\n",
                argv[6], hour, minute, took_s, pauses.size(), ticks, expected_s,
                100.0 * (took_s - expected_s) / expected_s, 100.0 * double(cpu_after - cpu_before) / (took_s * 1e9),
                status);
    return 0;
}
