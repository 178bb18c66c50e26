#include "files/indexed_image.h"

#include <algorithm>
#include <cstring>

namespace veludra {
namespace {

// Paper: a white page, black where the screen is white, and every other
// colour dark enough to keep at least 5 : 1 contrast against white (WCAG
// asks 4.5 : 1 of small text), so that a one-pixel line or a caption in any
// colour still reads on a printed page. The screen's pale colours (light
// green, light cyan, yellow...) all but vanish on white as they are, so
// each becomes a dark shade of its own hue; the greys swap as black and
// white do (light grey, the brighter on the screen, is the darker on paper).
// The figures are the contrast ratios against white.
constexpr Palette paper_palette{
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

constexpr Colour background = 0;

// At the left edge render_image passes x = -1, so this relies on Surface::at accepting coordinates
// outside the surface.
bool thin_across(const Surface& surface, int x, int y) {
    return surface.at(x, y) != background && surface.at(x - 1, y) == background &&
           surface.at(x + 1, y) == background;
}

bool thin_down(const Surface& surface, int x, int y) {
    return surface.at(x, y) != background && surface.at(x, y - 1) == background &&
           surface.at(x, y + 1) == background;
}

PixelBox clipped(const PixelBox& box) {
    return {std::max(box.left, 0), std::max(box.top, 0), std::min(box.right, Surface::width),
            std::min(box.bottom, Surface::height)};
}

}  // namespace

const Palette& palette_of(Ink ink) { return ink == Ink::paper ? paper_palette : palette_rgb; }

IndexedImage render_image(const Surface& surface, const PixelBox& box_, const ImageStyle& style) {
    const PixelBox box = clipped(box_);
    const int scale = style.scale;
    IndexedImage image;
    if (box.empty()) return image;
    image.width = box.width() * scale;
    image.height = box.height() * scale;
    image.pixels.resize(std::size_t(image.width) * std::size_t(image.height));
    const bool thicken = style.ink == Ink::paper && scale >= 2;

    for (int y = box.top; y < box.bottom; ++y) {
        std::uint8_t* out_row = &image.pixels[std::size_t((y - box.top) * scale) * std::size_t(image.width)];
        const Colour* in_row = surface.row(y);
        // One output row of this source row, then copies of it.
        if (scale == 1) {
            std::memcpy(out_row, in_row + box.left, std::size_t(box.width()));
        } else {
            for (int x = box.left; x < box.right; ++x) {
                std::memset(out_row + (x - box.left) * scale, in_row[x], std::size_t(scale));
            }
        }
        if (thicken) {
            for (int x = box.left; x < box.right; ++x) {
                if (in_row[x] == background && thin_across(surface, x - 1, y)) {
                    out_row[(x - box.left) * scale] = in_row[x - 1];
                }
            }
        }
        for (int copy = 1; copy < scale; ++copy) {
            std::memcpy(out_row + std::size_t(copy) * std::size_t(image.width), out_row, std::size_t(image.width));
        }
        if (thicken && y > 0) {
            const Colour* above = surface.row(y - 1);
            for (int x = box.left; x < box.right; ++x) {
                if (in_row[x] == background && thin_down(surface, x, y - 1)) {
                    std::memset(out_row + (x - box.left) * scale, above[x], std::size_t(scale));
                }
            }
        }
    }
    return image;
}

IndexedImage render_image(const Surface& surface, const ImageStyle& style) {
    return render_image(surface, {0, 0, Surface::width, Surface::height}, style);
}

PixelBox affected_box(const PixelBox& changed, const ImageStyle& style) {
    // Emptiness is tested first, because growing an empty box could make it non-empty.
    if (changed.empty() || style.ink != Ink::paper || style.scale < 2) return clipped(changed);
    // If only x = 10 changes, right goes from 11 to 13: block 12 is inked when 11 is thin, which
    // depends on 10.
    return clipped({changed.left, changed.top, changed.right + 2, changed.bottom + 2});
}

}  // namespace veludra
