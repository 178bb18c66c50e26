// Pictures of the screen for export: the surface, or a box of it, scaled by
// a whole factor (nearest neighbour), to be drawn in one of the room
// palettes (session/room_palette.h). The screenshot renders the whole
// surface, a GIF frame the box that changed.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "screen/surface.h"
#include "session/room_palette.h"

namespace veludra {

inline constexpr int max_export_scale = 8;

struct ImageStyle {
    int scale = 1;  // 1 to max_export_scale
    RoomPalette palette = RoomPalette::standard;
    friend bool operator==(const ImageStyle&, const ImageStyle&) = default;
};

// Palette indices, row after row.
struct IndexedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    std::uint8_t at(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

// The output pixels of the source box (clipped to the surface): box.width()
// * scale by box.height() * scale, the box's top left at output (0, 0).
// In the paper palette and at a scale of 2 or more, thin lines are thickened: a pixel
// that is not background and has background on both sides horizontally
// (a line one pixel wide across) also inks the first output column of its
// right neighbour's block where that neighbour is background, and likewise
// one with background above and below inks the first output row of the
// block below. A thin line is then scale + 1 output pixels wide instead of
// scale, heavier on paper, and a figure's shape and its text stay as they
// were (only background is inked, never another colour).
IndexedImage render_image(const Surface& surface, const PixelBox& box, const ImageStyle& style);
// The same into `image`, whose storage is reused (a GIF renders a box a frame).
void render_image(const Surface& surface, const PixelBox& box, const ImageStyle& style, IndexedImage& image);

// The whole surface, (640 * scale) by (480 * scale).
IndexedImage render_image(const Surface& surface, const ImageStyle& style);

// The source box whose output pixels can differ when the pixels in
// `changed` do: with thickening, a pixel's block depends on the two pixels
// to its left and the two above it, so the box grows by two to the right
// and below (clipped to the surface).
PixelBox affected_box(const PixelBox& changed, const ImageStyle& style);

}  // namespace veludra
