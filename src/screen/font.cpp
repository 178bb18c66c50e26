/*
 * Looks up character bitmaps in a constant table.
 */
#include "screen/font.h"

namespace veludra {

namespace {

constexpr Glyph glyphs[256] = {
#include "screen/font_glyphs.inc"
};

}  // namespace

// The 256 entries cover every code, so no bounds check.
const Glyph& glyph(unsigned char code) { return glyphs[code]; }

}  // namespace veludra
