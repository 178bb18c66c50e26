// The colours the 16 palette indices are shown in, for the room the screen
// is in: the standard ones; the projector's, whose dark colours are lifted
// so that a washed-out projection still shows them on black; and paper's,
// the print palette of the exported pictures. The lessons see colour
// numbers only; a host converts them with one of these.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace veludra {

enum class RoomPalette { standard, projector, paper };

using PaletteRgb = std::array<std::uint32_t, 16>;  // 0xRRGGBB by palette index

const PaletteRgb& palette_rgb_of(RoomPalette palette);

// The names of the command line and the page's address, in enum order.
inline constexpr std::string_view room_palette_names[] = {"standard", "projector", "paper"};
std::optional<RoomPalette> room_palette_named(std::string_view name);
RoomPalette next_room_palette(RoomPalette palette);

// WCAG's contrast ratio of two 0xRRGGBB colours, 1 to 21.
double contrast_ratio(std::uint32_t a_rgb, std::uint32_t b_rgb);

}  // namespace veludra
