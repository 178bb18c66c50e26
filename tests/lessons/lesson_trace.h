// What the construction lessons' tests read beyond the shared trace reading:
// their pause sequences spelt out, and the menu that an Esc brings back.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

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

}  // namespace veludra::testing
