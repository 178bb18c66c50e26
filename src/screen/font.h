#pragma once

#include <array>
#include <cstdint>

namespace veludra {

// The 8 x 16 glyph of a code page 437 byte: 16 rows, top first, the leftmost
// pixel in the most significant bit.
using Glyph = std::array<std::uint8_t, 16>;

const Glyph& glyph(unsigned char code);

}  // namespace veludra
