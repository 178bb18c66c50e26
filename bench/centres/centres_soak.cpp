// Soak of the two centre lessons: 100,000 key presses each (then Esc), on a
// host that always has an "x" waiting. A pupil may press keys for an hour, so
// a step must cost the same at the end as at the start and memory must not
// grow. Prints the time per step over the first and the last 10,000 steps and
// the resident memory at both points.
//
//   centres_soak [steps]     (default 100000)
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "centres/centre_lessons.h"
#include "screen/host.h"
#include "screen/keys.h"
#include "screen/screen.h"

namespace {

using Clock = std::chrono::steady_clock;

// A field of /proc/self/status in KiB: VmRSS (resident now) or VmHWM (the
// peak so far); -1 where the file is missing.
long status_kib(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
    }
    return -1;
}

long resident_kib() { return status_kib("VmRSS"); }
long peak_resident_kib() { return status_kib("VmHWM"); }

// Hands out `steps` keys "x" and then Esc, and notes the time and memory at
// the boundaries of the first and the last window of steps. Each lesson step
// polls exactly once when a key is waiting, so call n starts step n.
class SoakHost : public veludra::Host {
public:
    SoakHost(long steps, long window) : steps_(steps), window_(window) {}

    void show(const veludra::Surface&) override {}
    std::string take_key() override {
        const long n = calls_++;
        if (n == 0) {
            first_start_ = Clock::now();
            rss_start_kib = resident_kib();
        }
        if (n == window_) {
            first_end_ = Clock::now();
            rss_after_first_kib = resident_kib();
        }
        if (n == steps_ - window_) last_start_ = Clock::now();
        if (n == steps_) {
            last_end_ = Clock::now();
            rss_end_kib = resident_kib();
            return veludra::KeyEsc;
        }
        if (n > steps_) throw veludra::ProgramExit{0};  // the lesson ignored Esc
        return "x";
    }
    std::int32_t clock_hundredths() override { return 0; }
    void beep() override {}

    double first_window_us_per_step() const { return micros(first_start_, first_end_) / double(window_); }
    double last_window_us_per_step() const { return micros(last_start_, last_end_) / double(window_); }
    long calls() const { return calls_; }

    long rss_start_kib = 0;
    long rss_after_first_kib = 0;
    long rss_end_kib = 0;

private:
    static double micros(Clock::time_point from, Clock::time_point to) {
        return std::chrono::duration<double, std::micro>(to - from).count();
    }

    long steps_;
    long window_;
    long calls_ = 0;
    Clock::time_point first_start_, first_end_, last_start_, last_end_;
};

bool soak(const char* name, void (*lesson)(veludra::Screen&), long steps) {
    const long window = steps < 100'000 ? steps / 10 : 10'000;
    SoakHost host(steps, window);
    veludra::Screen screen(host);
    screen.set_screen_mode();
    screen.set_window(-200, 300, 600, -300);
    screen.set_color(15);  // as the menu leaves it
    const Clock::time_point start = Clock::now();
    lesson(screen);
    const double total_s = std::chrono::duration<double>(Clock::now() - start).count();

    const bool returned_on_esc = host.calls() == steps + 1;
    std::printf("%-12s %ld steps in %.3f s; first %ld: %.2f us/step, last %ld: %.2f us/step (ratio %.2f); "
                "RSS %ld KiB at start, %ld after the first %ld, %ld at the end%s\n",
                name, steps, total_s, window, host.first_window_us_per_step(), window,
                host.last_window_us_per_step(),
                host.last_window_us_per_step() / host.first_window_us_per_step(), host.rss_start_kib,
                host.rss_after_first_kib, window, host.rss_end_kib, returned_on_esc ? "" : "; did not return on Esc");
    return returned_on_esc;
}

}  // namespace

int main(int argc, char** argv) {
    const long steps = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 100'000;
    if (steps < 10) {
        std::fprintf(stderr, "centres_soak: steps must be at least 10, got %s\n", argv[1]);
        return 2;
    }
    bool ok = soak("centroid", veludra::centroid_lesson, steps);
    ok = soak("orthocentre", veludra::orthocentre_lesson, steps) && ok;
    std::printf("max RSS of the process: %ld KiB\n", peak_resident_kib());
    return ok ? 0 : 1;
}
