#include "session/room_palette.h"

#include <algorithm>
#include <cmath>

#include "screen/surface.h"

namespace veludra {
namespace {

// The projector: every colour at least 3 : 1 against the black background
// (the figures), the standard dark blue, red, magenta and grey (1, 4, 5, 8:
// 1.6, 2.7, 3.3 and 2.8 as they stand) lifted most; the light colours that
// the lifted ones came near (9, 12, 13) lifted too, so that no two colours
// are closer than the standard red and brown are (77 against 85 apart, as
// RGB distances).
constexpr PaletteRgb projector_rgb{
    0x000000,  //  0 black
    0x3C5AFF,  //  1 blue             4.1
    0x00B400,  //  2 green            7.5
    0x00B4B4,  //  3 cyan             8.2
    0xE02828,  //  4 red              4.5
    0xC850DC,  //  5 magenta          5.6
    0xB46414,  //  6 brown            4.8
    0xAAAAAA,  //  7 light grey       9.0
    0x7A7A7A,  //  8 dark grey        4.9
    0x8C96FF,  //  9 light blue       7.9
    0x55FF55,  // 10 light green     15.8
    0x55FFFF,  // 11 light cyan      17.1
    0xFF8080,  // 12 light red        8.7
    0xFF80FF,  // 13 light magenta    9.8
    0xFFFF55,  // 14 yellow          19.7
    0xFFFFFF,  // 15 white           21
};

// Paper: a white page, black where the screen is white, and every other
// colour dark enough to keep at least 5 : 1 contrast against white (WCAG
// asks 4.5 : 1 of small text), so that a one-pixel line or a caption in any
// colour still reads on a printed page. The screen's pale colours (light
// green, light cyan, yellow...) all but vanish on white as they are, so
// each becomes a dark shade of its own hue; the greys swap as black and
// white do (light grey, the brighter on the screen, is the darker on paper).
// The figures are the contrast ratios against white.
constexpr PaletteRgb paper_rgb{
    0xFFFFFF,  //  0 black background -> white page
    0x0000AA,  //  1 blue            13.3
    0x007700,  //  2 green            5.8
    0x006B6B,  //  3 cyan             6.3
    0xAA0000,  //  4 red              7.8
    0x8B008B,  //  5 magenta          8.5
    0x8A4500,  //  6 brown            7.2
    0x333333,  //  7 light grey      12.6
    0x6E6E6E,  //  8 dark grey        5.1
    0x2020D0,  //  9 light blue       9.6
    0x1E7B1E,  // 10 light green      5.4
    0x00707A,  // 11 light cyan       5.8
    0xC00000,  // 12 light red        6.5
    0xA000A0,  // 13 light magenta    7.0
    0x7A6000,  // 14 yellow           6.0
    0x000000,  // 15 white -> black  21
};

double linear(std::uint32_t channel) {
    const double c = double(channel) / 255;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(std::uint32_t rgb) {
    return 0.2126 * linear(rgb >> 16 & 255) + 0.7152 * linear(rgb >> 8 & 255) + 0.0722 * linear(rgb & 255);
}

}  // namespace

const PaletteRgb& palette_rgb_of(RoomPalette palette) {
    static constexpr const PaletteRgb* colours[] = {
#define VELUDRA_COLOURS(name, colours) &colours,
        VELUDRA_ROOM_PALETTES(VELUDRA_COLOURS)
#undef VELUDRA_COLOURS
    };
    return *colours[std::size_t(palette)];
}

std::optional<RoomPalette> room_palette_named(std::string_view name) {
    for (std::size_t i = 0; i < std::size(room_palette_names); ++i) {
        if (room_palette_names[i] == name) return RoomPalette(i);
    }
    return std::nullopt;
}

RoomPalette next_room_palette(RoomPalette palette) {
    return RoomPalette((std::size_t(palette) + 1) % std::size(room_palette_names));
}

double contrast_ratio(std::uint32_t a_rgb, std::uint32_t b_rgb) {
    const double a = luminance(a_rgb);
    const double b = luminance(b_rgb);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

}  // namespace veludra
