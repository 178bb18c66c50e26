// Pixel-space drawing on a Surface. Every primitive accepts coordinates far
// beyond the surface, clips once on entry and then touches only visible pixels.
#pragma once

#include "screen/point.h"
#include "screen/surface.h"

namespace veludra {

// Both end pixels included. The same pixels whichever end comes first, so a
// line drawn again in colour 0 erases exactly what it drew.
void draw_line_px(Surface& surface, PixelPoint from, PixelPoint to, Colour colour);

// Corners in any order, edges included.
void fill_box_px(Surface& surface, PixelPoint corner1, PixelPoint corner2, Colour colour);

// Outline of a circle of whole-pixel radius (midpoint algorithm), the same
// radius across and down.
void draw_circle_px(Surface& surface, PixelPoint centre, long radius_px, Colour colour);

// Sets every pixel reachable from start by steps left, right, up or down that
// does not have the border colour. Nothing happens when start is off the
// surface or has the border colour. A scanline fill over an explicit stack.
void paint_region_px(Surface& surface, PixelPoint start, Colour fill, Colour border);

// Replaces the 8 x 16 cell at row, column (1-based) with the glyph of the
// code page 437 byte: glyph pixels in colour, the rest of the cell in colour 0.
void draw_text_cell(Surface& surface, int row, int column, unsigned char code, Colour colour);

}  // namespace veludra
