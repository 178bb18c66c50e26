/*
 * Paints a row of labelled buttons and centred notice lines straight into a pixel buffer.
 * lay_out_bar works out the rectangles and text scale once; draw_bar paints from that layout and
 * button_at tests points against it, so what is drawn and what is hit agree. The layout must come
 * from the same buttons and language that draw_bar is given, since labels are centred in widths
 * measured earlier. Painting goes through fill_rect or draw_text, which clip to the target before
 * put writes a pixel.
 */
#include "hosts/common/overlay.h"

#include <algorithm>
#include <cstring>

#include "screen/font.h"
#include "screen/text_codec.h"

namespace veludra {
namespace {

constexpr std::uint32_t bar_rgb = 0x000000;
constexpr std::uint32_t button_rgb = 0x0000AA;
constexpr std::uint32_t button_edge_rgb = 0x55FFFF;
constexpr std::uint32_t text_rgb = 0xFFFFFF;
constexpr std::uint32_t notice_rgb = 0x0000AA;
constexpr std::uint32_t notice_text_rgb = 0xFFFF55;
constexpr int gap_px = 8;
constexpr int padding_px = 12;

// Does no bounds check, so callers clip first. The offsets are widened before multiplying so that
// a large buffer cannot overflow int. At most four bytes per pixel can be copied from value.
void put(const PixelTarget& target, int x, int y, std::uint32_t value) {
    unsigned char* at = target.pixels + std::ptrdiff_t(y) * target.pitch + std::ptrdiff_t(x) * target.format.bytes_per_pixel;
    std::memcpy(at, &value, std::size_t(target.format.bytes_per_pixel));
}

// A rectangle wholly outside gets width or height 0 rather than a negative one, so loops over it
// do nothing. With x = -5 and width 20, the result starts at 0 and is 15 wide.
PixelRect clipped(PixelRect rect, PixelSize size) {
    const int left = std::max(rect.x, 0);
    const int top = std::max(rect.y, 0);
    const int right = std::min(rect.x + rect.width, size.width);
    const int bottom = std::min(rect.y + rect.height, size.height);
    return {left, top, std::max(right - left, 0), std::max(bottom - top, 0)};
}

int text_scale_for(int area_width_px) { return area_width_px >= 1200 ? 2 : 1; }

}  // namespace

void fill_rect(const PixelTarget& target, PixelRect rect, std::uint32_t rgb) {
    const PixelRect inside = clipped(rect, target.size);
    const std::uint32_t value = target.format.map(rgb);
    for (int y = inside.y; y < inside.y + inside.height; ++y) {
        for (int x = inside.x; x < inside.x + inside.width; ++x) put(target, x, y, value);
    }
}

// Counts the converted codes, not the UTF-8 bytes, because draw_text advances one 8-pixel cell for
// each code.
int text_width_px(std::string_view utf8, int scale) {
    return int(utf8_to_cp437(utf8).size()) * 8 * scale;
}

void draw_text(const PixelTarget& target, int x, int y, std::string_view utf8, int scale, std::uint32_t rgb) {
    const std::uint32_t value = target.format.map(rgb);
    const std::string codes = utf8_to_cp437(utf8);
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const Glyph& shape = glyph(static_cast<unsigned char>(codes[i]));
        const int left = x + int(i) * 8 * scale;
        for (int row = 0; row < 16; ++row) {
            for (int column = 0; column < 8; ++column) {
                // The high bit is the leftmost pixel; clear bits are skipped, so the background
                // shows through.
                if ((shape[std::size_t(row)] & (0x80 >> column)) == 0) continue;
                const PixelRect dot =
                    clipped({left + column * scale, y + row * scale, scale, scale}, target.size);
                for (int dy = 0; dy < dot.height; ++dy) {
                    for (int dx = 0; dx < dot.width; ++dx) put(target, dot.x + dx, dot.y + dy, value);
                }
            }
        }
    }
}

BarLayout lay_out_bar(PixelSize area, const PixelRect& picture, std::span<const BarButton> buttons,
                      Language language) {
    BarLayout layout;
    if (buttons.empty()) return layout;
    // Tries the larger scale first and drops to 1 if the row is too wide. Scale 1 is accepted
    // whatever the width, which ends the loop.
    for (int scale = text_scale_for(area.width);; --scale) {
        layout.text_scale = std::max(scale, 1);
        const int height = std::max(min_target_px, 16 * layout.text_scale + 2 * padding_px);
        std::vector<int> widths;
        int total = 0;
        for (const BarButton button : buttons) {
            widths.push_back(std::max(min_target_px,
                                      text_width_px(host_word(bar_label(button), language), layout.text_scale) + 2 * padding_px));
            total += widths.back() + gap_px;
        }
        // Gaps lie only between buttons, so the one added after the last is taken off.
        total -= gap_px;
        if (total > area.width - 2 * gap_px && scale > 1) continue;
        const int bar_height = height + 2 * gap_px;
        const int below_picture = area.height - (picture.y + picture.height);
        // Centred in the space under the picture when it fits: a 72-pixel bar with 100 pixels free
        // starts 14 below the picture. Otherwise it sits on the area's bottom edge, over the
        // picture.
        const int top = below_picture >= bar_height ? picture.y + picture.height + (below_picture - bar_height) / 2
                                                    : area.height - bar_height;
        layout.bar = {0, top, area.width, bar_height};
        // A row wider than the area starts at the left edge and runs off the right.
        int x = std::max((area.width - total) / 2, 0);
        for (const int width : widths) {
            layout.buttons.push_back({x, top + gap_px, width, height});
            x += width + gap_px;
        }
        return layout;
    }
}

// Right and bottom edges are exclusive. A point in a gap or outside gives buttons.size(), which
// callers must check before using the result as an index.
std::size_t button_at(const BarLayout& layout, int x, int y) {
    for (std::size_t i = 0; i < layout.buttons.size(); ++i) {
        const PixelRect& b = layout.buttons[i];
        if (x >= b.x && x < b.x + b.width && y >= b.y && y < b.y + b.height) return i;
    }
    return layout.buttons.size();
}

void draw_bar(const PixelTarget& target, const BarLayout& layout, std::span<const BarButton> buttons,
              Language language) {
    if (layout.empty()) return;
    fill_rect(target, layout.bar, bar_rgb);
    for (std::size_t i = 0; i < layout.buttons.size() && i < buttons.size(); ++i) {
        const PixelRect& b = layout.buttons[i];
        fill_rect(target, b, button_edge_rgb);
        // Inset by 2 on every side, which leaves the edge colour as a border.
        fill_rect(target, {b.x + 2, b.y + 2, b.width - 4, b.height - 4}, button_rgb);
        const std::string_view label = host_word(bar_label(buttons[i]), language);
        const int s = layout.text_scale;
        draw_text(target, b.x + (b.width - text_width_px(label, s)) / 2, b.y + (b.height - 16 * s) / 2, label, s,
                  text_rgb);
    }
}

PixelRect notices_rect(PixelSize area, const PixelRect& picture, std::size_t lines) {
    if (lines == 0) return {};
    const int scale = text_scale_for(area.width);
    const int line_px = 16 * scale + 2 * gap_px;
    const int height = line_px * int(lines);
    // Above the picture when the letterbox has room, over its top otherwise.
    const int top = picture.y >= height ? picture.y - height : std::max(picture.y, 0);
    return {0, top, area.width, height};
}

void draw_notices(const PixelTarget& target, PixelSize area, const PixelRect& picture,
                  std::span<const std::string> lines) {
    const PixelRect rect = notices_rect(area, picture, lines.size());
    if (rect.height == 0) return;
    const int scale = text_scale_for(area.width);
    const int line_px = 16 * scale + 2 * gap_px;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Every line keeps the full line height, even one reduced to single size; its text is then
        // centred, 16 pixels down in a 48-pixel line.
        const int top = rect.y + int(i) * line_px;
        int scale_here = scale;
        // A line too long for the area at double size is drawn at single size.
        if (scale_here > 1 && text_width_px(lines[i], scale_here) > area.width - 2 * gap_px) scale_here = 1;
        // The band is capped at the area's width; longer text is cut off at the target's edge.
        const int width = std::min(text_width_px(lines[i], scale_here) + 2 * gap_px, area.width);
        const int left = (area.width - width) / 2;
        fill_rect(target, {left, top, width, line_px}, notice_rgb);
        draw_text(target, left + gap_px, top + (line_px - 16 * scale_here) / 2, lines[i], scale_here,
                  notice_text_rgb);
    }
}

}  // namespace veludra
