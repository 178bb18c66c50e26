// Reading a scenario's trace back into operations with their numbers, for the
// tests of the three-sides and three-angles lessons: the trace lines are cut
// into their name, their numbers and their quoted text.
#pragma once

#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "screen/point.h"
#include "screen/surface.h"
#include "screen/window_mapping.h"

namespace veludra::testing::construction {

struct Operation {
    std::string name;
    std::vector<float> numbers;  // the arguments before any quoted text
    std::string text;            // the quoted text, unescaped; "" when none
    std::string word;            // a non-numeric argument (read_key's key name)
};

inline Operation parse_operation(std::string_view line) {
    Operation op;
    const std::size_t name_end = line.find(' ');
    op.name = std::string(line.substr(0, name_end));
    if (name_end == std::string_view::npos) return op;
    std::string_view rest = line.substr(name_end + 1);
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

inline std::vector<Operation> parse_trace(const std::vector<std::string>& trace) {
    std::vector<Operation> ops;
    ops.reserve(trace.size());
    for (const std::string& line : trace) ops.push_back(parse_operation(line));
    return ops;
}

inline bool is_line(const Operation& op) { return op.name == "draw_line" && op.numbers.size() == 5; }
inline Point line_from(const Operation& op) { return {op.numbers[0], op.numbers[1]}; }
inline Point line_to(const Operation& op) { return {op.numbers[2], op.numbers[3]}; }
inline int colour_of(const Operation& op) { return int(op.numbers.back()); }

inline bool near(Point p, Point q, double tolerance) {
    return std::fabs(double(p.x) - q.x) <= tolerance && std::fabs(double(p.y) - q.y) <= tolerance;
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

// After a key read at `key_index`, the menu drawn again from a cleared screen.
inline bool menu_follows(const std::vector<Operation>& ops, std::size_t key_index) {
    const std::size_t clear = find_from(ops, key_index + 1, [](const Operation& op) {
        return op.name == "clear_screen";
    });
    return clear + 3 < ops.size() && ops[clear + 1].name == "set_color" &&
           ops[clear + 3].name == "print_text" && ops[clear + 3].text == "Veludra";
}

inline Colour colour_at(const Surface& surface, Point p) {
    const PixelPoint px = WindowMapping().to_pixel(p);
    return surface.at(int(px.x_px), int(px.y_px));
}

}  // namespace veludra::testing::construction
