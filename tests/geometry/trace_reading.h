// Reading the screen's trace lines back into numbers, for tests that check
// what a routine drew rather than how.
#pragma once

#include <charconv>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "screen/point.h"

namespace veludra::testing {

struct DrawnLine {
    Point from;
    Point to;
    int colour = -1;
    friend bool operator==(const DrawnLine&, const DrawnLine&) = default;
};

inline float read_float(const std::string& text) {
    float value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// "draw_line X1 Y1 X2 Y2 C" to its numbers; nullopt for any other line.
inline std::optional<DrawnLine> as_drawn_line(std::string_view line) {
    std::istringstream words{std::string(line)};
    std::string name, x1, y1, x2, y2, colour;
    if (!(words >> name >> x1 >> y1 >> x2 >> y2 >> colour) || name != "draw_line") {
        return std::nullopt;
    }
    return DrawnLine{{read_float(x1), read_float(y1)}, {read_float(x2), read_float(y2)},
                     std::stoi(colour)};
}

inline std::vector<DrawnLine> drawn_lines(const std::vector<std::string>& trace) {
    std::vector<DrawnLine> lines;
    for (const std::string& line : trace) {
        if (const auto drawn = as_drawn_line(line)) lines.push_back(*drawn);
    }
    return lines;
}

// The trace reduced to draw_line and pause_seconds lines, in order: the shape
// of an animation.
inline std::vector<std::string> moves(const std::vector<std::string>& trace) {
    std::vector<std::string> kept;
    for (const std::string& line : trace) {
        if (line.starts_with("draw_line ") || line.starts_with("pause_seconds ")) {
            kept.push_back(line);
        }
    }
    return kept;
}

}  // namespace veludra::testing
