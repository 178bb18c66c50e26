#include "session/tick_clock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

namespace veludra {

// The products stay below 2^63: a day's microseconds times the ticks of a
// day is about 1.4e17.
std::int64_t tick_at(std::int64_t microseconds_since_midnight) {
    return microseconds_since_midnight * ticks_per_day / microseconds_per_day;
}

std::int32_t hundredths_of_tick(std::int64_t tick) {
    return static_cast<std::int32_t>(tick * hundredths_per_day / ticks_per_day);
}

// The smallest us with us * ticks_per_day >= tick * microseconds_per_day.
std::int64_t tick_start(std::int64_t tick) {
    return (tick * microseconds_per_day + ticks_per_day - 1) / ticks_per_day;
}

std::int64_t pause_end_tick(std::int64_t start_tick, long hundredths) {
    const auto reading = [](std::int64_t tick) { return std::int64_t{hundredths_of_tick(tick % ticks_per_day)}; };
    const std::int64_t start = reading(start_tick);
    std::int64_t tick = start_tick;
    for (;;) {
        ++tick;
        std::int64_t elapsed = reading(tick) - start;
        if (elapsed < 0) elapsed += hundredths_per_day;
        if (elapsed >= hundredths) return tick;
    }
}

ProgramClock::ProgramClock(std::int64_t start_of_day_us, std::int64_t real_now_us, double speed)
    : start_of_day_us_(start_of_day_us), real_start_us_(real_now_us), speed_(speed) {}

std::int64_t ProgramClock::elapsed_us(std::int64_t real_now_us) const {
    const std::int64_t until = paused() ? paused_since_us_ : real_now_us;
    const std::int64_t running = std::max<std::int64_t>(until - real_start_us_ - paused_total_us_, 0);
    return static_cast<std::int64_t>(std::floor(double(running) * speed_));
}

std::int64_t ProgramClock::time_of_day_us(std::int64_t real_now_us) const {
    return (start_of_day_us_ + elapsed_us(real_now_us)) % microseconds_per_day;
}

std::int64_t ProgramClock::real_us_to_next_tick(std::int64_t real_now_us) const {
    const std::int64_t now = time_of_day_us(real_now_us);
    // tick_start(ticks_per_day) is midnight, so the last tick of the day
    // ends at 0:00.
    const std::int64_t program_us = tick_start(tick_at(now) + 1) - now;
    return std::max<std::int64_t>(static_cast<std::int64_t>(std::ceil(double(program_us) / speed_)), 1);
}

void ProgramClock::pause(std::int64_t real_now_us) {
    if (!paused()) paused_since_us_ = real_now_us;
}

void ProgramClock::resume(std::int64_t real_now_us) {
    if (!paused()) return;
    paused_total_us_ += std::max<std::int64_t>(real_now_us - paused_since_us_, 0);
    paused_since_us_ = -1;
}

std::int64_t local_microseconds_since_midnight() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm local{};
    ::localtime_r(&seconds, &local);
    // to_time_t may round; take the fraction from the whole second it gave.
    std::int64_t fraction = duration_cast<microseconds>(now - system_clock::from_time_t(seconds)).count();
    if (fraction < 0) fraction = 0;
    if (fraction > 999'999) fraction = 999'999;
    // A leap second reads 23:59:60; count it as the last second of the day.
    const int second = local.tm_sec > 59 ? 59 : local.tm_sec;
    return ((std::int64_t{local.tm_hour} * 60 + local.tm_min) * 60 + second) * 1'000'000 + fraction;
}

std::int64_t ticks_of_seconds(double seconds) {
    return std::llround(seconds * double(ticks_per_day) / (24 * 60 * 60));
}

}  // namespace veludra
