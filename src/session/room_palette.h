// The colours the 16 palette indices are shown in, for the room the screen
// is in: the standard ones; the projector's, whose dark colours are lifted
// so that a washed-out projection still shows them on black; and paper's,
// the print palette of the exported pictures. The lessons see colour
// numbers only; a host converts them with one of these, and the exported
// pictures are drawn in one of them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace veludra {

// The palettes, each once: X(enumerator and name, its colours in
// room_palette.cpp). The enum, the names of the command line and of the
// page's address, the order F9 steps through and the colours all come
// from this list.
#define VELUDRA_ROOM_PALETTES(X) \
    X(standard, palette_rgb)     \
    X(projector, projector_rgb)  \
    X(paper, paper_rgb)

enum class RoomPalette {
#define VELUDRA_ENUMERATOR(name, colours) name,
    VELUDRA_ROOM_PALETTES(VELUDRA_ENUMERATOR)
#undef VELUDRA_ENUMERATOR
};

using PaletteRgb = std::array<std::uint32_t, 16>;  // 0xRRGGBB by palette index

const PaletteRgb& palette_rgb_of(RoomPalette palette);

// The names, in enum order.
inline constexpr std::string_view room_palette_names[] = {
#define VELUDRA_NAME(name, colours) #name,
    VELUDRA_ROOM_PALETTES(VELUDRA_NAME)
#undef VELUDRA_NAME
};
std::optional<RoomPalette> room_palette_named(std::string_view name);
// The palette after this one, the last followed by the first.
RoomPalette next_room_palette(RoomPalette palette);

// WCAG's contrast ratio of two 0xRRGGBB colours, 1 to 21.
double contrast_ratio(std::uint32_t a_rgb, std::uint32_t b_rgb);

}  // namespace veludra
