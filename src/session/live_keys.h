// The live host's keys as the session is told them: each key the program
// reads live, and each lesson the teacher leaves at once (BackToMenu, told
// as back_to_menu_entry), with how long the lesson waited for it by a real
// clock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "screen/host.h"
#include "session/session_keys.h"

namespace veludra {

class LiveKeys {
public:
    // All three must outlive this; real_now_us may be empty (no times).
    LiveKeys(Host& live, SessionKeys& session, const RealClock& real_now_us)
        : live_(live), session_(session), real_now_us_(real_now_us) {}

    // The live host's take_key and clock_hundredths, telling the session
    // what the program read; BackToMenu passes through.
    std::string take_key();
    std::int32_t clock_hundredths();

private:
    // The session reads the key, after the lesson waited from the first
    // empty poll since the last key, or from the start of this poll.
    void read(const std::string& key, std::optional<std::int64_t> poll_started_us);

    Host& live_;
    SessionKeys& session_;
    const RealClock& real_now_us_;
    std::optional<std::int64_t> waiting_since_us_;
};

}  // namespace veludra
