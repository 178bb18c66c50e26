// The 16 standard colours as 0xRRGGBB, written out here rather than taken
// from the code under test, for the tests of the pictures and animations.
#pragma once

#include <cstdint>
#include <vector>

namespace veludra::testing {

inline const std::vector<std::uint32_t> standard_palette{
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

}  // namespace veludra::testing
