// The words of the screen that a replay hands over to the live host, for a
// screen reader: the latest text at each cell since the last clear of the
// screen, told again in the order they were written. A replay tells the
// live host nothing as it goes, so without them a step back would leave the
// reader silent about the screen it lands on.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "screen/host.h"
#include "screen/screen.h"

namespace veludra {

class HandedOverWords {
public:
    // A text written to the text cells while the screen had been cleared
    // `clears` times; a text outside the cells is not kept.
    void keep(const PrintedText& text, std::int64_t clears);
    // Tells the live host the words kept, oldest first, and forgets them.
    void hand_over(Host& live);

private:
    static constexpr std::size_t cells = std::size_t(Screen::rows) * Screen::columns;
    struct Words {
        std::array<std::string, cells> at;
        std::array<int, cells> colour{};
        std::array<std::uint64_t, cells> when{};  // 0: nothing since the clear
        std::vector<std::size_t> used;
        std::uint64_t written = 0;
        std::int64_t clears = -1;
    };
    // Made at the first text kept: a counting pass keeps none, and the cells
    // take some 100 KB.
    std::unique_ptr<Words> words_;
};

}  // namespace veludra
