// What the construction lessons' tests read beyond the shared trace reading:
// their pause sequences spelt out, the menu that an Esc brings back, and the
// place of every text a pass prints.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/scenario.h"
#include "support/trace_reading.h"

namespace veludra::testing {

// {{"0.5", 20}, {"0.05", 16}} spelt out: twenty "0.5" and sixteen "0.05".
inline std::vector<std::string> repeated(
    std::initializer_list<std::pair<std::string, int>> runs) {
    std::vector<std::string> spelt;
    for (const auto& [duration, count] : runs) spelt.insert(spelt.end(), count, duration);
    return spelt;
}

// After a key read at `key_index`, the menu drawn again from a cleared screen.
inline bool menu_follows(const std::vector<Operation>& ops, std::size_t key_index) {
    const std::size_t clear = find_from(ops, key_index + 1, [](const Operation& op) {
        return op.name == "clear_screen";
    });
    return clear + 3 < ops.size() && ops[clear + 1].name == "set_color" &&
           ops[clear + 3].name == "print_text" && ops[clear + 3].text == "Veludra";
}

// A text as the trace shows it: where its first character stands, and what
// it says.
struct PlacedText {
    int row;
    int column;
    std::string text;
    friend bool operator==(const PlacedText&, const PlacedText&) = default;
};

inline void PrintTo(const PlacedText& placed, std::ostream* out) {
    *out << placed.row << ", " << placed.column << " \"" << placed.text << "\"";
}

// The texts that each pass of a lesson prints, in order, from its
// clear_screen on; the key prompt's blinking marker at row 30, column 56 is
// left out. A pass is a part of the trace between two keys whose last clear
// is followed by `heading` at row 29, column 1.
inline std::vector<std::vector<PlacedText>> texts_of_passes(const TraceLines& trace,
                                                            std::string_view heading) {
    std::vector<std::vector<PlacedText>> passes;
    for (const TraceLines& part : split_at_keys(trace)) {
        const std::vector<Operation> ops = parse_trace(part);
        std::size_t clear = ops.size();
        for (std::size_t i = 0; i < ops.size(); ++i) {
            if (ops[i].name == "clear_screen") clear = i;
        }
        if (clear == ops.size() || find_from(ops, clear, printed(29, 1, heading)) == ops.size()) {
            continue;
        }
        std::vector<PlacedText> texts;
        for (std::size_t i = clear; i < ops.size(); ++i) {
            const Operation& op = ops[i];
            if (op.name != "print_text" || op.numbers.size() != 2) continue;
            const int row = int(op.numbers[0]);
            const int column = int(op.numbers[1]);
            if (row == 30 && column == 56) continue;
            texts.push_back({row, column, op.text});
        }
        passes.push_back(texts);
    }
    return passes;
}

// Runs `keys` and expects every pass of the lesson (at least the first and
// one replay) to print exactly `expected`, the heading first.
inline void expect_lesson_texts(std::string_view keys, const std::vector<PlacedText>& expected) {
    const ScenarioResult run = run_scenario(keys);
    const auto passes = texts_of_passes(run.trace, expected.front().text);
    ASSERT_GE(passes.size(), 2u) << keys;
    for (std::size_t pass = 0; pass < passes.size(); ++pass) {
        EXPECT_EQ(passes[pass], expected) << "pass " << pass;
    }
}

}  // namespace veludra::testing
