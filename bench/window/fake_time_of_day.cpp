// The pacing benchmark's hour: loaded into veludra with LD_PRELOAD, it moves
// the wall clock (CLOCK_REALTIME, which the program's time of day comes from)
// so that the local time reads VELUDRA_BENCH_TIME_OF_DAY (HH:MM or HH:MM:SS)
// at the first reading and runs on from there at the real pace. veludra reads
// the wall clock once, when its window opens, and keeps its own time after
// that on the steady clock, which stays as it is. Without the variable, or
// with one that is not an hour of the day, nothing changes.
//
//   c++ -shared -fPIC -O2 -o fake_time_of_day.so fake_time_of_day.cpp -ldl
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

using ClockGettime = int (*)(clockid_t, timespec*);

constexpr std::int64_t ns_per_s = 1'000'000'000;

// Nanoseconds to add to the wall clock, worked out from its first reading.
std::int64_t offset_ns(const timespec& first) {
    const char* faked = std::getenv("VELUDRA_BENCH_TIME_OF_DAY");
    if (faked == nullptr) return 0;
    int hours = 0, minutes = 0, seconds = 0;
    if (std::sscanf(faked, "%d:%d:%d", &hours, &minutes, &seconds) < 2 || hours < 0 || hours > 23 ||
        minutes < 0 || minutes > 59 || seconds < 0 || seconds > 59) {
        return 0;
    }
    std::tm local{};
    const std::time_t now = first.tv_sec;
    if (::localtime_r(&now, &local) == nullptr) return 0;
    const std::int64_t real_ns = (std::int64_t{local.tm_hour} * 3600 + local.tm_min * 60 + local.tm_sec) * ns_per_s +
                                 first.tv_nsec;
    return (std::int64_t{hours} * 3600 + minutes * 60 + seconds) * ns_per_s - real_ns;
}

}  // namespace

extern "C" int clock_gettime(clockid_t clock, timespec* time) {
    static const auto real = reinterpret_cast<ClockGettime>(::dlsym(RTLD_NEXT, "clock_gettime"));
    const int status = real(clock, time);
    if (status != 0 || clock != CLOCK_REALTIME) return status;
    static const std::int64_t offset = offset_ns(*time);
    const std::int64_t shifted = std::int64_t{time->tv_sec} * ns_per_s + time->tv_nsec + offset;
    time->tv_sec = static_cast<std::time_t>(shifted / ns_per_s);
    time->tv_nsec = static_cast<long>(shifted % ns_per_s);
    return 0;
}
