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
//
// With GIF, the headless run's GIF of the same keys (a frame a tick), it
// also measures what the window sends the display a tick (the bytes it
// writes to its connection, read from /proc every millisecond; it writes
// once a tick) against the pixels that changed in each of the GIF's frames
// of the construction, at 4 bytes a pixel.
//
//   pacing_probe VELUDRA FIRST_PROMPT.PNG BUILT.PNG "KEYS" PAUSES LABEL [GIF]
#include <gif_lib.h>

#include <atomic>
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

// The bytes the process has written, to any file or socket.
std::int64_t written_bytes(pid_t pid) {
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    for (std::string line; std::getline(io, line);) {
        if (line.rfind("wchar:", 0) == 0) return std::stoll(line.substr(6));
    }
    return -1;
}

// How many pixels each frame of the GIF changes on the canvas, in order.
std::vector<std::int64_t> changed_pixels_by_frame(const char* path) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path, &error);
    if (gif == nullptr || DGifSlurp(gif) != GIF_OK) fail(std::string("cannot read the GIF ") + path);
    std::vector<int> canvas(std::size_t(gif->SWidth) * std::size_t(gif->SHeight), -1);
    std::vector<std::int64_t> changed;
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& frame = gif->SavedImages[i];
        GraphicsControlBlock control{};
        control.TransparentColor = NO_TRANSPARENT_COLOR;
        DGifSavedExtensionToGCB(gif, i, &control);
        const GifImageDesc& box = frame.ImageDesc;
        const ColorMapObject* colours = box.ColorMap ? box.ColorMap : gif->SColorMap;
        std::int64_t count = 0;
        for (int y = 0; y < box.Height; ++y) {
            for (int x = 0; x < box.Width; ++x) {
                const int index = frame.RasterBits[std::size_t(y) * std::size_t(box.Width) + std::size_t(x)];
                if (index == control.TransparentColor) continue;
                const GifColorType& c = colours->Colors[index];
                const int rgb = c.Red << 16 | c.Green << 8 | c.Blue;
                int& pixel = canvas[std::size_t(box.Top + y) * std::size_t(gif->SWidth) + std::size_t(box.Left + x)];
                count += pixel != rgb;
                pixel = rgb;
            }
        }
        changed.push_back(count);
    }
    DGifCloseFile(gif, &error);
    return changed;
}

double quantile(std::vector<std::int64_t> values, double q) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return double(values[std::min(values.size() - 1, std::size_t(q * double(values.size())))]);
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
    // Each rise of the bytes written, sampled every millisecond: a tick's.
    std::atomic<bool> sampling{true};
    std::vector<std::int64_t> sent;
    std::thread sampler([&] {
        std::int64_t last = written_bytes(pid);
        while (sampling) {
            std::this_thread::sleep_for(1ms);
            const std::int64_t now = written_bytes(pid);
            if (now > last) sent.push_back(now - last);
            last = now;
        }
    });
    const std::int64_t cpu_before = cpu_ns(pid);
    type("x");
    const auto started = Clock::now();
    const double at_key_s = program_start_s + std::chrono::duration<double>(started - launched).count();
    const int ticks = construction_ticks(tick_of(at_key_s), pauses);
    const auto finished =
        wait_until([&] { return shows(display, *window, built, width, height, marker); }, 120s,
                   "the finished construction");
    const std::int64_t cpu_after = cpu_ns(pid);
    sampling = false;
    sampler.join();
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
    if (argc > 7) {
        std::vector<std::int64_t> changed = changed_pixels_by_frame(argv[7]);
        // The construction's frames are the last, one a pause.
        if (changed.size() > pauses.size()) changed.erase(changed.begin(), changed.end() - std::ptrdiff_t(pauses.size()));
        std::int64_t sent_total = 0, changed_total = 0;
        for (const std::int64_t bytes : sent) sent_total += bytes;
        for (const std::int64_t pixels : changed) changed_total += pixels;
        const auto bytes_of = [](double pixels) { return 4 * pixels; };
        std::printf("%s: sent a tick, median %.0f bytes (p90 %.0f) over %zu writes, against the pixels changed a "
                    "tick at 4 bytes, median %.0f (p90 %.0f): %.2fx (p90 %.2fx); in all %lld bytes against %lld "
                    "(%.2fx)\n",
                    argv[6], quantile(sent, 0.5), quantile(sent, 0.9), sent.size(), bytes_of(quantile(changed, 0.5)),
                    bytes_of(quantile(changed, 0.9)), quantile(sent, 0.5) / bytes_of(quantile(changed, 0.5)),
                    quantile(sent, 0.9) / bytes_of(quantile(changed, 0.9)), static_cast<long long>(sent_total),
                    static_cast<long long>(4 * changed_total), double(sent_total) / double(4 * changed_total));
    }
    return 0;
}
