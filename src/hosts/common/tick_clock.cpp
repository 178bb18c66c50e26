#include "hosts/common/tick_clock.h"

#include <chrono>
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
    // Tick 1 begins at about 54925.49, rounded up to 54926: tick_at gives 0 for 54925 and 1 for
    // 54926.
    return (tick * microseconds_per_day + ticks_per_day - 1) / ticks_per_day;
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

}  // namespace veludra
