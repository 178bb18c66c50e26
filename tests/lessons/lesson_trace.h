// Reading a scenario's trace by the keys the program read, and its final
// screen by window points, for the construction lessons' tests.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "geometry/trace_reading.h"
#include "screen/point.h"
#include "screen/surface.h"
#include "screen/window_mapping.h"

namespace veludra::testing {

using TraceLines = std::vector<std::string>;

// The trace cut at every read_key line: part 0 is what came before the first
// key, part n what followed the n-th key up to the next one.
inline std::vector<TraceLines> split_at_keys(const TraceLines& trace) {
    std::vector<TraceLines> parts(1);
    for (const std::string& line : trace) {
        if (line.starts_with("read_key ")) {
            parts.emplace_back();
        } else {
            parts.back().push_back(line);
        }
    }
    return parts;
}

// The durations of the pauses, as the trace writes them ("0.5").
inline std::vector<std::string> pauses(const TraceLines& part) {
    std::vector<std::string> found;
    for (const std::string& line : part) {
        if (line.starts_with("pause_seconds ")) found.push_back(line.substr(14));
    }
    return found;
}

// {{"0.5", 20}, {"0.05", 16}} spelt out: twenty "0.5" and sixteen "0.05".
inline std::vector<std::string> repeated(
    std::initializer_list<std::pair<std::string, int>> runs) {
    std::vector<std::string> spelt;
    for (const auto& [duration, count] : runs) spelt.insert(spelt.end(), count, duration);
    return spelt;
}

inline bool contains_line(const TraceLines& part, std::string_view line) {
    for (const std::string& candidate : part) {
        if (candidate == line) return true;
    }
    return false;
}

inline bool prints_text(const TraceLines& part, std::string_view text) {
    const std::string quoted = "\"" + std::string(text) + "\"";
    for (const std::string& line : part) {
        if (line.starts_with("print_text ") && line.ends_with(quoted)) return true;
    }
    return false;
}

inline Colour colour_at(const Surface& surface, Point p) {
    const PixelPoint px = WindowMapping().to_pixel(p);
    return surface.at(int(px.x_px), int(px.y_px));
}

}  // namespace veludra::testing
