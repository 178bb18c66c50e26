// Reading a centre lesson back out of a scenario's trace: the lesson's part of
// the trace, split into positions (what was drawn, the key, what followed).
#pragma once

#include <string>
#include <vector>

#include "screen/point.h"
#include "support/trace_reading.h"

namespace veludra::testing {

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
    std::vector<Operation> drawn;
    std::string key;  // "" when the run stopped at this position
    std::vector<Operation> after;
};

// A position begins with plot_point at V0 = (225, 0) followed by the side to
// the apex in yellow; the erase begins the same way in colour 0.
inline std::vector<Position> positions(const std::vector<std::string>& trace) {
    const std::vector<Operation> ops = parse_trace(lesson_lines(trace));
    std::vector<Position> found;
    enum class Phase { before, drawing, after } phase = Phase::before;
    for (std::size_t i = 0; i < ops.size(); ++i) {
        const Operation& op = ops[i];
        if (op.name == "locate") continue;
        if (op == Operation{"plot_point", {225, 0, 15}} && i + 1 < ops.size()) {
            const Operation& next = ops[i + 1];
            if (is_line(next) && colour_of(next) == 14 && line_from(next) == Point{225, 0}) {
                found.push_back({line_to(next), {}, "", {}});
                phase = Phase::drawing;
            }
        }
        if (phase == Phase::before) continue;
        if (op.name == "read_key" && phase == Phase::drawing) {
            found.back().key = op.word;
            phase = Phase::after;
            continue;
        }
        (phase == Phase::drawing ? found.back().drawn : found.back().after).push_back(op);
    }
    return found;
}

// The apex's height, parabola_y written out again here as an independent
// oracle for the positions the lessons walk through: -x * (x / 375 - 2) *
// 262.5 / 375, evaluated in double and rounded once. The program's own
// parabola_y is checked at the examples of its description in the shell's
// tests; where a case has a figure of its own description, the tests use that.
inline float path_y(float x) { return float(-double(x) * (double(x) / 375 - 2) * 262.5 / 375); }

}  // namespace veludra::testing
