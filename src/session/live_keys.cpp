/*
 * Passes polls and clock readings through to the live host and reports what was read to the
 * session with its waiting time. The first empty poll starts the wait in waiting_since_us_, later
 * ones leave it alone, and read ends it.
 */
#include "session/live_keys.h"

#include "session/keyboard.h"

namespace veludra {

std::string LiveKeys::take_key() {
    // The lesson waits from the start of the first poll that finds no key.
    std::optional<std::int64_t> poll_started_us;
    // Taken before the poll, so time spent inside live_.take_key counts as waiting.
    if (real_now_us_) poll_started_us = real_now_us_();
    std::string key;
    try {
        key = live_.take_key();
    } catch (const BackToMenu&) {
        read(back_to_menu_entry, poll_started_us);
        throw;
    }
    if (key.empty()) {
        // Empty polls at 1.0 s and 1.5 s, then a key at 3.35 s, give a wait of 2.35 s.
        if (!waiting_since_us_) waiting_since_us_ = poll_started_us;
    } else {
        read(key, poll_started_us);
    }
    return key;
}

std::int32_t LiveKeys::clock_hundredths() {
    try {
        return live_.clock_hundredths();
    } catch (const BackToMenu&) {
        // A clock reading starts no wait: without an earlier empty poll the time is 0.
        read(back_to_menu_entry, std::nullopt);
        throw;
    }
}

void LiveKeys::read(const std::string& key, std::optional<std::int64_t> poll_started_us) {
    const std::optional<std::int64_t> since_us = waiting_since_us_ ? waiting_since_us_ : poll_started_us;
    double waited_s = 0;
    if (since_us && real_now_us_) waited_s = double(real_now_us_() - *since_us) / 1e6;
    waiting_since_us_.reset();
    session_.read(key, waited_s);
}

}  // namespace veludra
