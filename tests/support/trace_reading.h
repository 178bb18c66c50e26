// Reading a run's trace back: each line cut into its operation's name, its
// numbers and its text; the lines drawn; the trace split at the keys read;
// and the final screen read at window points.
#pragma once

#include <charconv>
#include <cmath>
#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "screen/point.h"
#include "screen/surface.h"
#include "support/point_checks.h"

namespace veludra::testing {

using TraceLines = std::vector<std::string>;

// ---- operations ------------------------------------------------------------

// One trace line, e.g. `draw_line -80 270 320 270 14` or
// `print_text 20 1 "Esc => termina"`.
struct Operation {
    std::string name;
    std::vector<float> numbers;  // the arguments that read as numbers, before any quoted text
    std::string text = {};       // the quoted text, unescaped; "" when none
    std::string word = {};       // an argument that is no number: read_key's key name
    friend bool operator==(const Operation&, const Operation&) = default;
};

inline void PrintTo(const Operation& op, std::ostream* out) {
    *out << op.name;
    for (const float n : op.numbers) *out << " " << n;
    if (!op.word.empty()) *out << " " << op.word;
    if (!op.text.empty()) *out << " \"" << op.text << "\"";
}

inline Operation parse_operation(std::string_view line) {
    Operation op;
    const std::size_t name_end = line.find(' ');
    op.name = std::string(line.substr(0, name_end));
    if (name_end == std::string_view::npos) return op;
    std::string_view rest = line.substr(name_end + 1);
    // A key's name stays a name even where it reads as a number (the digit keys).
    if (op.name == "read_key") {
        op.word = std::string(rest);
        return op;
    }
    while (!rest.empty()) {
        if (rest.front() == '"') {
            for (std::size_t i = 1; i < rest.size() && rest[i] != '"'; ++i) {
                if (rest[i] == '\\' && i + 1 < rest.size()) ++i;
                op.text += rest[i];
            }
            break;
        }
        const std::size_t end = rest.find(' ');
        const std::string_view word = rest.substr(0, end);
        float value = 0;
        const auto [ptr, error] = std::from_chars(word.data(), word.data() + word.size(), value);
        if (error == std::errc{} && ptr == word.data() + word.size()) {
            op.numbers.push_back(value);
        } else {
            op.word = std::string(word);
        }
        if (end == std::string_view::npos) break;
        rest = rest.substr(end + 1);
    }
    return op;
}

inline std::vector<Operation> parse_trace(const TraceLines& trace) {
    std::vector<Operation> ops;
    ops.reserve(trace.size());
    for (const std::string& line : trace) ops.push_back(parse_operation(line));
    return ops;
}

// Index of the first operation at or after `from` that satisfies `match`,
// or ops.size() when there is none.
template <typename Match>
std::size_t find_from(const std::vector<Operation>& ops, std::size_t from, Match match) {
    for (std::size_t i = from; i < ops.size(); ++i) {
        if (match(ops[i])) return i;
    }
    return ops.size();
}

// Indexes of all the operations that satisfy `match`.
template <typename Match>
std::vector<std::size_t> find_all(const std::vector<Operation>& ops, Match match) {
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < ops.size(); ++i) {
        if (match(ops[i])) found.push_back(i);
    }
    return found;
}

inline std::vector<Operation> ops_named(const std::vector<Operation>& ops, std::string_view name) {
    std::vector<Operation> kept;
    for (const Operation& op : ops) {
        if (op.name == name) kept.push_back(op);
    }
    return kept;
}

inline auto printed(int row, int column, std::string_view text) {
    return [=](const Operation& op) {
        return op.name == "print_text" && op.numbers.size() == 2 && op.numbers[0] == row &&
               op.numbers[1] == column && op.text == text;
    };
}

inline auto key_read(std::string_view name) {
    return [=](const Operation& op) { return op.name == "read_key" && op.word == name; };
}

inline auto any_key_read() {
    return [](const Operation& op) { return op.name == "read_key"; };
}

// The colour most recently set before operation `index`, or -1 if none.
inline int colour_set_before(const std::vector<Operation>& ops, std::size_t index) {
    for (std::size_t i = index; i-- > 0;) {
        if (ops[i].name == "set_color") return int(ops[i].numbers.at(0));
    }
    return -1;
}

// ---- drawn lines -------------------------------------------------------------

inline bool is_line(const Operation& op) { return op.name == "draw_line" && op.numbers.size() == 5; }
inline Point line_from(const Operation& op) { return {op.numbers[0], op.numbers[1]}; }
inline Point line_to(const Operation& op) { return {op.numbers[2], op.numbers[3]}; }
// The colour of a draw_line or plot_point: its last number.
inline int colour_of(const Operation& op) { return int(op.numbers.back()); }

inline bool same_line(const Operation& op, Point from, Point to, int colour) {
    return is_line(op) && line_from(op) == from && line_to(op) == to && colour_of(op) == colour;
}

struct DrawnLine {
    Point from;
    Point to;
    int colour = -1;
    friend bool operator==(const DrawnLine&, const DrawnLine&) = default;
};

inline void PrintTo(const DrawnLine& line, std::ostream* out) {
    *out << "line ";
    PrintTo(line.from, out);
    *out << " to ";
    PrintTo(line.to, out);
    *out << " in " << line.colour;
}

// A draw_line to its numbers; nullopt for any other operation.
inline std::optional<DrawnLine> as_drawn_line(const Operation& op) {
    if (!is_line(op)) return std::nullopt;
    return DrawnLine{line_from(op), line_to(op), colour_of(op)};
}

inline std::optional<DrawnLine> as_drawn_line(std::string_view line) {
    return as_drawn_line(parse_operation(line));
}

inline std::vector<DrawnLine> drawn_lines(const TraceLines& trace) {
    std::vector<DrawnLine> lines;
    for (const std::string& line : trace) {
        if (const auto drawn = as_drawn_line(line)) lines.push_back(*drawn);
    }
    return lines;
}

// The trace reduced to draw_line and pause_seconds lines, in order: the shape
// of an animation.
inline TraceLines moves(const TraceLines& trace) {
    TraceLines kept;
    for (const std::string& line : trace) {
        if (line.starts_with("draw_line ") || line.starts_with("pause_seconds ")) {
            kept.push_back(line);
        }
    }
    return kept;
}

// ---- the trace between keys ----------------------------------------------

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

// ---- the final screen ----------------------------------------------------

// The pixel of a window point under the lessons' window (-200, 300) to
// (600, -300): column (x + 200) * 639 / 800 and row (300 - y) * 479 / 600,
// nearest, halves to even. Written out here rather than taken from
// WindowMapping, so that the scenario tests read the screen independently.
inline PixelPoint pixel_of(Point p) {
    return {long(std::nearbyint((double(p.x) + 200) * 639 / 800)),
            long(std::nearbyint((300 - double(p.y)) * 479 / 600))};
}

inline Colour colour_at(const Surface& surface, Point p) {
    const PixelPoint px = pixel_of(p);
    return surface.at(int(px.x_px), int(px.y_px));
}

// The pixels that a reference picture lights, and how many of them hold
// another colour in `actual`: what became of a figure drawn alone.
struct PixelCount {
    int lit = 0;
    int changed = 0;
};

inline PixelCount compare_lit_pixels(const Surface& reference, const Surface& actual) {
    PixelCount count;
    for (int y_px = 0; y_px < Surface::height; ++y_px) {
        for (int x_px = 0; x_px < Surface::width; ++x_px) {
            const Colour expected = reference.at(x_px, y_px);
            if (expected == 0) continue;
            ++count.lit;
            if (actual.at(x_px, y_px) != expected) ++count.changed;
        }
    }
    return count;
}

}  // namespace veludra::testing
