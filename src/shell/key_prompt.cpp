#include "shell/key_prompt.h"

#include <utility>

namespace veludra {

namespace {

constexpr int marker_row = key_prompt_row;
constexpr int marker_column = 56;
constexpr std::string_view marker = "■";  // code page 437's small square, 254

}  // namespace

std::string wait_any_key(Screen& screen) {
    // The marker swaps between white and black at every poll; the host paces
    // the polls, so it blinks at the host's pace and a key ends it at once.
    int shown = 0;
    int hidden = 15;
    std::string key;
    do {
        std::swap(shown, hidden);
        screen.locate(marker_row, marker_column);
        screen.set_color(shown);
        screen.print_text(marker, LineEnd::no);
        key = screen.read_key();
    } while (key.empty());
    screen.locate(marker_row, marker_column);
    screen.set_color(0);
    screen.print_text(" ", LineEnd::no);
    return key;
}

}  // namespace veludra
