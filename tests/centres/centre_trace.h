// Reading a centre lesson back out of a scenario's trace: the lesson's part of
// the trace, split into positions (what was drawn, the key, what followed).
#pragma once

#include <charconv>
#include <cmath>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "screen/point.h"
#include "support/scenario.h"

namespace veludra::testing {

// One trace line: the operation's name and its numeric arguments (texts are
// left out).
struct Op {
    std::string name;
    std::vector<float> numbers;
    friend bool operator==(const Op&, const Op&) = default;
};

inline void PrintTo(const Op& op, std::ostream* out) {
    *out << op.name;
    for (const float n : op.numbers) *out << " " << n;
}

inline Op parse_op(const std::string& line) {
    std::istringstream words{line};
    Op op;
    words >> op.name;
    std::string word;
    while (words >> word) {
        float value = 0;
        const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
        if (error == std::errc{} && end == word.data() + word.size()) op.numbers.push_back(value);
    }
    return op;
}

// The trace lines that the lesson wrote: after the menu's row-29 prompt line,
// up to the key that made it return (Esc) or to the end of the run.
inline std::vector<std::string> lesson_lines(const std::vector<std::string>& trace) {
    std::vector<std::string> lines;
    bool inside = false;
    for (const std::string& line : trace) {
        if (!inside) {
            inside = line.starts_with("print_text 29 1 ");
            continue;
        }
        if (line == "read_key esc") break;
        lines.push_back(line);
    }
    return lines;
}

// One position of the apex: the figure drawn (plot_point at V0 up to the key
// poll), the key that was read, and what followed it (erase and mark).
struct Position {
    Point apex;
    std::vector<Op> drawn;
    std::string key;  // "" when the run stopped at this position
    std::vector<Op> after;
};

// A position begins with plot_point at V0 = (225, 0) followed by the side to
// the apex in yellow; the erase begins the same way in colour 0.
inline std::vector<Position> positions(const std::vector<std::string>& trace) {
    const std::vector<std::string> lines = lesson_lines(trace);
    std::vector<Position> found;
    enum class Phase { before, drawing, after } phase = Phase::before;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Op op = parse_op(lines[i]);
        if (op.name == "locate") continue;
        if (op == Op{"plot_point", {225, 0, 15}} && i + 1 < lines.size()) {
            const Op next = parse_op(lines[i + 1]);
            if (next.name == "draw_line" && next.numbers.size() == 5 && next.numbers[4] == 14 &&
                next.numbers[0] == 225 && next.numbers[1] == 0) {
                found.push_back({{next.numbers[2], next.numbers[3]}, {}, "", {}});
                phase = Phase::drawing;
            }
        }
        if (phase == Phase::before) continue;
        if (op.name == "read_key" && phase == Phase::drawing) {
            found.back().key = lines[i].substr(std::string_view("read_key ").size());
            phase = Phase::after;
            continue;
        }
        (phase == Phase::drawing ? found.back().drawn : found.back().after).push_back(op);
    }
    return found;
}

inline std::vector<Op> ops_named(const std::vector<Op>& ops, std::string_view name) {
    std::vector<Op> kept;
    for (const Op& op : ops) {
        if (op.name == name) kept.push_back(op);
    }
    return kept;
}

// The pixel of a window point under the window (-200, 300) to (600, -300):
// column (x + 200) * 639 / 800 and row (300 - y) * 479 / 600, nearest, halves
// to even.
struct Pixel {
    int x_px, y_px;
};
inline Pixel pixel_of(Point p) {
    return {int(std::nearbyint((double(p.x) + 200) * 639 / 800)),
            int(std::nearbyint((300 - double(p.y)) * 479 / 600))};
}

// parabola_y as the lessons' path defines it, evaluated in double and
// rounded once: -x * (x / 375 - 2) * 262.5 / 375.
inline float path_y(float x) { return float(-double(x) * (double(x) / 375 - 2) * 262.5 / 375); }

}  // namespace veludra::testing
