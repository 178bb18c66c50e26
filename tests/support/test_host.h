// A host for unit tests: keys from a list, a clock that moves one tick of
// the 18.2 Hz clock at every reading, and a record of beeps. Pair it with a
// TraceLog to see what a routine asked of the screen.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "session/tick_clock.h"
#include "screen/host.h"
#include "screen/trace.h"

namespace veludra::testing {

class TestHost : public Host {
public:
    static constexpr std::int64_t ticks_per_day = veludra::ticks_per_day;

    explicit TestHost(std::vector<std::string> keys = {}, std::int64_t start_tick = 524'348)
        : keys_(keys.begin(), keys.end()), tick_(start_tick) {}

    void show(const Surface&) override { ++frames_shown; }
    std::string take_key() override {
        ++key_polls;
        if (keys_.empty()) {
            if (end_when_out_of_keys) throw ProgramExit{0};
            return "";
        }
        std::string key = keys_.front();
        keys_.pop_front();
        return key;
    }
    std::int32_t clock_hundredths() override {
        ++clock_readings;
        if (clock_readings == back_to_menu_at_reading) {
            keys_.clear();
            throw BackToMenu{};
        }
        return hundredths_of_tick(tick_++ % ticks_per_day);
    }
    void beep() override { ++beeps; }
    void set_caption(std::string_view caption) override { captions.emplace_back(caption); }

    void push_key(std::string key) { keys_.push_back(std::move(key)); }

    // When set, an empty poll ends the program, as in the headless runner, so
    // a polling loop under test cannot run for ever.
    bool end_when_out_of_keys = false;
    // The clock reading (counted from 1) at which the host leaves the lesson,
    // dropping the keys that wait, as a reserved key in a window does.
    long back_to_menu_at_reading = -1;
    std::vector<std::string> captions;
    int beeps = 0;
    int key_polls = 0;
    long clock_readings = 0;
    long frames_shown = 0;

private:
    std::deque<std::string> keys_;
    std::int64_t tick_;
};

class TraceLog : public TraceSink {
public:
    void write(std::string_view line) override { lines.emplace_back(line); }

    // The lines that start with the operation's name.
    std::vector<std::string> of(std::string_view operation) const {
        std::vector<std::string> found;
        for (const std::string& line : lines) {
            if (line.starts_with(operation) &&
                (line.size() == operation.size() || line[operation.size()] == ' ')) {
                found.push_back(line);
            }
        }
        return found;
    }

    std::vector<std::string> lines;
};

}  // namespace veludra::testing
