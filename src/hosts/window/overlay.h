// What a host draws of its own over its pixels, never into the program's
// Surface: the key bar and the notices, in the screen's 8 x 16 font enlarged
// by whole factors, on plain boxes. Platform-free: it writes a PixelTarget,
// as the scaler does, so the window draws into its surface and a test into
// a buffer.
#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/interactive/platform.h"
#include "hosts/interactive/pointer.h"
#include "hosts/interactive/scaler.h"
#include "hosts/interactive/window_geometry.h"
#include "screen/translation.h"

namespace veludra {

// The smallest side of a button, in the target's pixels: a finger's width.
inline constexpr int min_target_px = 48;

// Everything is drawn clipped to the target and to a clip rectangle: a host
// whose picture has just covered part of an overlay draws the overlay again
// there alone, at the cost of the pixels covered rather than of the overlay.
inline constexpr PixelRect everywhere{0, 0, std::numeric_limits<int>::max(), std::numeric_limits<int>::max()};

void fill_rect(const PixelTarget& target, PixelRect rect, std::uint32_t rgb, const PixelRect& clip = everywhere);
// UTF-8 text in code page 437's glyphs, each pixel scale x scale, the
// top left of the first glyph at (x, y).
void draw_text(const PixelTarget& target, int x, int y, std::string_view utf8, int scale, std::uint32_t rgb,
               const PixelRect& clip = everywhere);
int text_width_px(std::string_view utf8, int scale);

struct BarLayout {
    PixelRect bar;                   // the strip the buttons sit on
    std::vector<PixelRect> buttons;  // one per button, left to right
    int text_scale = 1;
    bool empty() const { return buttons.empty(); }
};

// The bar in an area of this size: below the picture when the letterbox
// leaves room for it there, else in a column in the letterbox right of the
// picture when that is wide enough, else over the picture's bottom edge
// (which a window shows only while nothing waits for a key there). Buttons
// at least min_target_px each way, centred; the text is doubled where the
// area is wide enough for that.
BarLayout lay_out_bar(PixelSize area, const PixelRect& picture, std::span<const BarButton> buttons,
                      Language language = Language::it);
// Whether the bar lies over any of the picture.
bool covers(const BarLayout& layout, const PixelRect& picture);
// The button under a pixel of the area, or buttons.size() when none is.
std::size_t button_at(const BarLayout& layout, int x, int y);
// A greyed entry is drawn as a button with nothing to do now.
void draw_bar(const PixelTarget& target, const BarLayout& layout, std::span<const BarEntry> entries,
              Language language = Language::it, const PixelRect& clip = everywhere);
void draw_bar(const PixelTarget& target, const BarLayout& layout, std::span<const BarButton> buttons,
              Language language = Language::it, const PixelRect& clip = everywhere);

// Where the notices go, never over the picture: above it when the letterbox
// has room for their lines there, else in the letterbox right of it, each
// line wrapped at its words to the letterbox's width; nowhere when neither
// has room (the window's title says as much).
struct NoticesLayout {
    PixelRect covered;               // all they cover; empty when they are not shown
    std::vector<PixelRect> boxes;    // one per line drawn
    std::vector<std::string> lines;  // as drawn, wrapped
    std::vector<int> scales;         // each line's text scale
    bool empty() const { return lines.empty(); }
};
NoticesLayout lay_out_notices(PixelSize area, const PixelRect& picture, std::span<const std::string> lines);
void draw_notices(const PixelTarget& target, const NoticesLayout& layout, const PixelRect& clip = everywhere);

}  // namespace veludra
