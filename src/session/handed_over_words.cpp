/*
 * Files each text under its cell with a rising stamp, then tells a host the filed texts sorted by
 * stamp. A clear count other than the filed one empties the store first, so the texts held all
 * belong to one screen.
 */
#include "session/handed_over_words.h"

#include <algorithm>

namespace veludra {

void HandedOverWords::keep(const PrintedText& text, std::int64_t clears) {
    const int row = text.row;
    const int column = text.column;
    if (row < 1 || row > Screen::rows || column < 1 || column > Screen::columns) return;
    if (!words_) words_ = std::make_unique<Words>();
    Words& words = *words_;
    if (words.clears != clears) {
        for (const std::size_t cell : words.used) words.when[cell] = 0;
        words.used.clear();
        words.clears = clears;
    }
    const std::size_t cell = std::size_t(row - 1) * Screen::columns + std::size_t(column - 1);
    if (words.when[cell] == 0) words.used.push_back(cell);
    words.at[cell].assign(text.utf8);
    words.colour[cell] = text.colour;
    // Stamps start at 1, leaving 0 for an empty cell; a cell written again moves to the end of the
    // order.
    words.when[cell] = ++words.written;
}

void HandedOverWords::hand_over(Host& live) {
    if (!words_) return;
    std::vector<std::size_t> cells_in_order = words_->used;
    std::sort(cells_in_order.begin(), cells_in_order.end(),
              [&](std::size_t a, std::size_t b) { return words_->when[a] < words_->when[b]; });
    for (const std::size_t cell : cells_in_order) {
        live.text_printed({int(cell / Screen::columns) + 1, int(cell % Screen::columns) + 1, words_->at[cell],
                           words_->colour[cell], words_->clears});
    }
    words_.reset();
}

}  // namespace veludra
