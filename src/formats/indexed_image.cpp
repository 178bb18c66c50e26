/*
 * Turns a box of the surface into palette indices, scale output pixels to each source pixel both
 * ways. The box is clipped, then each source row is expanded once, copied down its block and, in
 * the paper palette, inked beside and below thin lines. Thinness is judged on the surface and not
 * the box, so a box comes out like the same part of a whole render. affected_box gives how far
 * that ink carries a change.
 */
#include "formats/indexed_image.h"

#include <algorithm>
#include <cstring>

namespace veludra {
namespace {

constexpr Colour background = 0;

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

void render_image(const Surface& surface, const PixelBox& box_, const ImageStyle& style, IndexedImage& image) {
    const PixelBox box = clipped(box_);
    const int scale = style.scale;
    // Clipping a box that lies off the surface can leave right below left, so an empty box gets 0
    // x 0 and no negative size reaches resize.
    image.width = box.empty() ? 0 : box.width() * scale;
    image.height = box.empty() ? 0 : box.height() * scale;
    image.pixels.resize(std::size_t(image.width) * std::size_t(image.height));
    if (box.empty()) return;
    const bool thicken = style.palette == RoomPalette::paper && scale >= 2;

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
        // Copying comes after the column ink, which must run down the whole block, and before the
        // row ink, which must stay in the block's first output row.
        for (int copy = 1; copy < scale; ++copy) {
            std::memcpy(out_row + std::size_t(copy) * std::size_t(image.width), out_row, std::size_t(image.width));
        }
        // Row 0 has no row above it to read.
        if (thicken && y > 0) {
            const Colour* above = surface.row(y - 1);
            for (int x = box.left; x < box.right; ++x) {
                if (in_row[x] == background && thin_down(surface, x, y - 1)) {
                    std::memset(out_row + (x - box.left) * scale, above[x], std::size_t(scale));
                }
            }
        }
    }
}

IndexedImage render_image(const Surface& surface, const PixelBox& box, const ImageStyle& style) {
    IndexedImage image;
    render_image(surface, box, style, image);
    return image;
}

IndexedImage render_image(const Surface& surface, const ImageStyle& style) {
    return render_image(surface, {0, 0, Surface::width, Surface::height}, style);
}

PixelBox affected_box(const PixelBox& changed, const ImageStyle& style) {
    if (changed.empty() || style.palette != RoomPalette::paper || style.scale < 2) return clipped(changed);
    // Right and bottom are exclusive: a change at x = 10 has right = 11, grown to 13, because
    // pixel 10 helps decide whether pixel 11 is thin, and pixel 11 inks block 12.
    return clipped({changed.left, changed.top, changed.right + 2, changed.bottom + 2});
}

}  // namespace veludra
