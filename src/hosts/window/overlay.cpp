/*
 * Places the button bar and the notices around the picture, and paints them straight into a pixel
 * buffer. The layout functions only compute rectangles in the area's pixels; the drawing functions
 * take those rectangles and send their pixels through fill_rect and draw_text, which clip them to
 * the target and the clip. Buttons are matched by index alone, so drawing and button_at need the
 * same order of buttons that lay_out_bar was given. The caller holds the layouts, and must compute
 * them again when the area, the picture or the words change.
 */
#include "hosts/window/overlay.h"

#include <algorithm>
#include <cstring>

#include "screen/font.h"
#include "screen/text_codec.h"

namespace veludra {
namespace {

// Also fills the inside of a greyed button, so that only its edge and label stand out from the
// bar.
constexpr std::uint32_t bar_rgb = 0x000000;
constexpr std::uint32_t button_rgb = 0x0000AA;
constexpr std::uint32_t button_edge_rgb = 0x55FFFF;
constexpr std::uint32_t text_rgb = 0xFFFFFF;
// A button with nothing to do now: grey on a dark edge.
constexpr std::uint32_t off_button_edge_rgb = 0x555555;
constexpr std::uint32_t off_text_rgb = 0xAAAAAA;
constexpr std::uint32_t notice_rgb = 0x0000AA;
constexpr std::uint32_t notice_text_rgb = 0xFFFF55;
constexpr int gap_px = 8;
constexpr int padding_px = 12;

unsigned char* pixel_at(const PixelTarget& target, int x, int y) {
    // Widened before multiplying, so a large offset does not overflow int. Nothing is checked
    // here: callers pass only coordinates that are already clipped.
    return target.pixels + std::ptrdiff_t(y) * target.pitch + std::ptrdiff_t(x) * target.format.bytes_per_pixel;
}

void put(const PixelTarget& target, int x, int y, std::uint32_t value) {
    // A copy of bytes needs no alignment, which a pixel of three bytes would not have.
    std::memcpy(pixel_at(target, x, y), &value, std::size_t(target.format.bytes_per_pixel));
}

// Rectangles that do not meet give a width or height of 0, never a negative one, so callers need
// only test for 0. Spans 10 to 15 and 20 to 25 give left 20, right 15 and so width 0.
PixelRect intersection(const PixelRect& a, const PixelRect& b) {
    const int left = std::max(a.x, b.x);
    const int top = std::max(a.y, b.y);
    // In 64 bits: the clip that means everywhere reaches the largest int.
    const auto right = std::min(std::int64_t{a.x} + a.width, std::int64_t{b.x} + b.width);
    const auto bottom = std::min(std::int64_t{a.y} + a.height, std::int64_t{b.y} + b.height);
    return {left, top, int(std::max<std::int64_t>(right - left, 0)), int(std::max<std::int64_t>(bottom - top, 0))};
}

// What of rect may be written: inside the target and the clip.
PixelRect clipped(const PixelRect& rect, const PixelTarget& target, const PixelRect& clip) {
    return intersection(intersection(rect, {0, 0, target.size.width, target.size.height}), clip);
}

int text_scale_for(int area_width_px) { return area_width_px >= 1200 ? 2 : 1; }

}  // namespace

void fill_rect(const PixelTarget& target, PixelRect rect, std::uint32_t rgb, const PixelRect& clip) {
    const PixelRect inside = clipped(rect, target, clip);
    if (inside.width == 0 || inside.height == 0) return;
    const std::uint32_t value = target.format.map(rgb);
    // The first row pixel by pixel, the others copied from it.
    for (int x = inside.x; x < inside.x + inside.width; ++x) put(target, x, inside.y, value);
    const std::size_t bytes = std::size_t(inside.width) * std::size_t(target.format.bytes_per_pixel);
    const unsigned char* first = pixel_at(target, inside.x, inside.y);
    // Copied row by row, because the pitch may be longer than the pixels of a row.
    for (int y = inside.y + 1; y < inside.y + inside.height; ++y) std::memcpy(pixel_at(target, inside.x, y), first, bytes);
}

int text_width_px(std::string_view utf8, int scale) {
    // Counts glyphs, not bytes: "è" is two bytes of UTF-8 but one glyph, 8 pixels wide at scale 1
    // and 16 at scale 2.
    return int(utf8_to_cp437(utf8).size()) * 8 * scale;
}

// Paints only the set pixels of the glyphs, so the background must be filled first.
void draw_text(const PixelTarget& target, int x, int y, std::string_view utf8, int scale, std::uint32_t rgb,
               const PixelRect& clip) {
    const std::string codes = utf8_to_cp437(utf8);
    const PixelRect line{x, y, int(codes.size()) * 8 * scale, 16 * scale};
    const PixelRect visible = clipped(line, target, clip);
    if (visible.width == 0 || visible.height == 0) return;
    const std::uint32_t value = target.format.map(rgb);
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const int left = x + int(i) * 8 * scale;
        // Glyphs wholly left or right of the visible part are skipped; one cut by its edge goes on
        // and is clipped dot by dot.
        if (left >= visible.x + visible.width || left + 8 * scale <= visible.x) continue;
        // Codes above 127 would be negative where char is signed, hence the cast before the
        // lookup.
        const Glyph& shape = glyph(static_cast<unsigned char>(codes[i]));
        for (int row = 0; row < 16; ++row) {
            for (int column = 0; column < 8; ++column) {
                // The top bit of a row is its leftmost pixel.
                if ((shape[std::size_t(row)] & (0x80 >> column)) == 0) continue;
                const PixelRect dot = intersection({left + column * scale, y + row * scale, scale, scale}, visible);
                for (int dy = 0; dy < dot.height; ++dy) {
                    for (int dx = 0; dx < dot.width; ++dx) put(target, dot.x + dx, dot.y + dy, value);
                }
            }
        }
    }
}

// Tries the largest text first and goes down to scale 1, taking the first arrangement that fits.
// Neither continue can be taken at scale 1, so that pass always returns and the loop needs no end
// condition.
BarLayout lay_out_bar(PixelSize area, const PixelRect& picture, std::span<const BarButton> buttons,
                      Language language) {
    BarLayout layout;
    if (buttons.empty()) return layout;
    // At the smallest text, a bar too wide for the area narrows the margins
    // beside the words and then the gaps between the buttons: eight
    // buttons (the menu's, the centres') in 640 pixels would otherwise run
    // off its edge, and the last of them with it.
    struct Spacing {
        // Pixels on each side of a label; between is the gap from one button to the next.
        int padding;
        int between;
    };
    constexpr Spacing spacings[] = {{padding_px, gap_px}, {8, gap_px}, {4, gap_px}, {4, 4}};
    for (int scale = text_scale_for(area.width);; --scale) {
        layout.text_scale = std::max(scale, 1);
        // Scale 1 gives 16 + 24 = 40, raised to the minimum of 48; scale 2 gives 32 + 24 = 56.
        const int height = std::max(min_target_px, 16 * layout.text_scale + 2 * padding_px);
        std::vector<int> widths;
        int total = 0;
        Spacing spacing{};
        // Above scale 1 only the first spacing is tried, so text shrinks before the margins do. At
        // scale 1 the tightest spacing stays in force even when it does not fit.
        for (const Spacing& tried : spacings) {
            spacing = tried;
            widths.clear();
            total = 0;
            for (const BarButton button : buttons) {
                widths.push_back(std::max(min_target_px, text_width_px(host_word(bar_label(button), language),
                                                                       layout.text_scale) + 2 * spacing.padding));
                total += widths.back() + spacing.between;
            }
            // No gap follows the last button: three of 100 pixels with gaps of 8 add up to 324,
            // less 8 is 316.
            total -= spacing.between;
            if (total <= area.width - 2 * gap_px || scale > 1) break;
        }
        if (total > area.width - 2 * gap_px && scale > 1) continue;
        const int bar_height = height + 2 * gap_px;
        const int below_picture = area.height - (picture.y + picture.height);
        const int right_px = area.width - (picture.x + picture.width);
        const int widest = *std::max_element(widths.begin(), widths.end());
        // One gap above each button and one below the last: eight buttons of 48 need 8 * 56 + 8 =
        // 456 pixels, which fits a height of 480.
        const int column_height = int(widths.size()) * (height + gap_px) + gap_px;
        const bool column = right_px >= widest + 2 * gap_px && column_height <= area.height;
        // Smaller text may fit the column where the larger does not.
        if (below_picture < bar_height && !column && scale > 1) continue;
        // Room below the picture wins over the column, even where both would fit.
        if (below_picture < bar_height && column) {
            // A column in the letterbox beside the picture, at its foot.
            const int left = picture.x + picture.width;
            layout.bar = {left, area.height - column_height, right_px, column_height};
            for (std::size_t i = 0; i < widths.size(); ++i) {
                layout.buttons.push_back({left + (right_px - widest) / 2,
                                          layout.bar.y + gap_px + int(i) * (height + gap_px), widest, height});
            }
            return layout;
        }
        // Centred in the space below: a picture ending at 912 in an area 1024 high leaves 112, and
        // a bar of 72 starts at 912 + 20 = 932. Without that room the bar sits on the area's
        // bottom edge.
        const int top = below_picture >= bar_height ? picture.y + picture.height + (below_picture - bar_height) / 2
                                                    : area.height - bar_height;
        layout.bar = {0, top, area.width, bar_height};
        // A row wider than the area starts at 0, so the first button stays in view.
        int x = std::max((area.width - total) / 2, 0);
        for (const int width : widths) {
            layout.buttons.push_back({x, top + gap_px, width, height});
            x += width + spacing.between;
        }
        return layout;
    }
}

bool covers(const BarLayout& layout, const PixelRect& picture) {
    if (layout.empty()) return false;
    // Rectangles that only touch share a width or height of 0 and do not count as covering.
    const PixelRect shared = intersection(layout.bar, picture);
    return shared.width > 0 && shared.height > 0;
}

std::size_t button_at(const BarLayout& layout, int x, int y) {
    for (std::size_t i = 0; i < layout.buttons.size(); ++i) {
        const PixelRect& b = layout.buttons[i];
        // The right and bottom edges are exclusive, so a pixel on a border belongs to one button
        // at most.
        if (x >= b.x && x < b.x + b.width && y >= b.y && y < b.y + b.height) return i;
    }
    return layout.buttons.size();
}

void draw_bar(const PixelTarget& target, const BarLayout& layout, std::span<const BarEntry> entries,
              Language language, const PixelRect& clip) {
    if (layout.empty()) return;
    // Spares the label lookups and measuring when the clip misses the bar.
    if (const PixelRect inside = clipped(layout.bar, target, clip); inside.width == 0 || inside.height == 0) return;
    fill_rect(target, layout.bar, bar_rgb, clip);
    for (std::size_t i = 0; i < layout.buttons.size() && i < entries.size(); ++i) {
        const PixelRect& b = layout.buttons[i];
        const bool on = entries[i].enabled;
        fill_rect(target, b, on ? button_edge_rgb : off_button_edge_rgb, clip);
        // The edge is what remains of the first fill: a button of 100 x 48 gets an inside of 96 x
        // 44 and a frame 2 pixels thick.
        fill_rect(target, {b.x + 2, b.y + 2, b.width - 4, b.height - 4}, on ? button_rgb : bar_rgb, clip);
        const std::string_view label = host_word(bar_label(entries[i].button), language);
        const int s = layout.text_scale;
        draw_text(target, b.x + (b.width - text_width_px(label, s)) / 2, b.y + (b.height - 16 * s) / 2, label, s,
                  on ? text_rgb : off_text_rgb, clip);
    }
}

void draw_bar(const PixelTarget& target, const BarLayout& layout, std::span<const BarButton> buttons,
              Language language, const PixelRect& clip) {
    std::vector<BarEntry> entries;
    for (const BarButton button : buttons) entries.push_back({button, true});
    draw_bar(target, layout, entries, language, clip);
}

namespace {

// The text split at its spaces into lines of at most columns glyphs; empty
// when a word alone is longer.
std::vector<std::string> wrapped(const std::string& text, int columns) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(at, end - at);
        at = end + 1;
        // Runs of spaces give empty words, which are dropped, so words are rejoined with single
        // spaces.
        if (word.empty()) continue;
        // Drops the lines already made too, so the caller sees only an empty result. Text without
        // a word gives the same.
        if (int(utf8_to_cp437(word).size()) > columns) return {};
        const std::string longer = line.empty() ? word : line + ' ' + word;
        if (int(utf8_to_cp437(longer).size()) <= columns) {
            line = longer;
        } else {
            // line is not empty here, since a word on its own has passed the width test above.
            // With 16 columns, "premi un tasto qualsiasi" breaks after "tasto": 14 glyphs fit, 24
            // do not.
            lines.push_back(line);
            line = word;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

}  // namespace

NoticesLayout lay_out_notices(PixelSize area, const PixelRect& picture, std::span<const std::string> lines) {
    NoticesLayout layout;
    if (lines.empty()) return layout;
    const int scale = text_scale_for(area.width);
    // Every strip has this height, even one whose text drops to single size: 32 pixels at scale 1,
    // 48 at scale 2.
    const int line_px = 16 * scale + 2 * gap_px;
    const int height = line_px * int(lines.size());
    if (picture.y >= height) {
        // Above the picture, a strip each, centred.
        int top = picture.y - height;
        for (const std::string& line : lines) {
            // A line too long for the area at double size is drawn at single size.
            const int s = scale > 1 && text_width_px(line, scale) > area.width - 2 * gap_px ? 1 : scale;
            const int width = std::min(text_width_px(line, s) + 2 * gap_px, area.width);
            layout.boxes.push_back({(area.width - width) / 2, top, width, line_px});
            layout.lines.push_back(line);
            layout.scales.push_back(s);
            top += line_px;
        }
        layout.covered = {0, picture.y - height, area.width, height};
        return layout;
    }
    // Beside it, single size, wrapped to the letterbox's width.
    const int left = picture.x + picture.width;
    const int right_px = area.width - left;
    // Two gaps are the box's own margins and two stay free beside it: 200 pixels give (200 - 32) /
    // 8 = 21 columns.
    const int columns = (right_px - 4 * gap_px) / 8;
    if (columns < 16) return layout;
    std::vector<std::string> shown;
    for (const std::string& line : lines) {
        const std::vector<std::string> parts = wrapped(line, columns);
        // One line that cannot be wrapped hides all the notices, rather than showing some of them.
        if (parts.empty()) return layout;
        shown.insert(shown.end(), parts.begin(), parts.end());
    }
    const int row_px = 16 + gap_px;
    const int top = std::max(picture.y, 0) + gap_px;
    // Nothing has been added to layout yet, so this return, like the two above, means the notices
    // are not shown.
    if (top + int(shown.size()) * row_px + gap_px > area.height) return layout;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const int width = text_width_px(shown[i], 1) + 2 * gap_px;
        layout.boxes.push_back({left + (right_px - width) / 2, top + int(i) * row_px, width, row_px});
        layout.lines.push_back(shown[i]);
        layout.scales.push_back(1);
    }
    layout.covered = {left, top, right_px, int(shown.size()) * row_px};
    return layout;
}

void draw_notices(const PixelTarget& target, const NoticesLayout& layout, const PixelRect& clip) {
    if (layout.empty()) return;
    if (const PixelRect inside = clipped(layout.covered, target, clip); inside.width == 0 || inside.height == 0) {
        return;
    }
    // boxes, lines and scales run in parallel, one entry per line drawn.
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        const PixelRect& box = layout.boxes[i];
        const int s = layout.scales[i];
        fill_rect(target, box, notice_rgb, clip);
        // The left margin is half of the two gaps added to the box's width. Single-size text in a
        // strip of 48 starts (48 - 16) / 2 = 16 pixels down.
        draw_text(target, box.x + gap_px, box.y + (box.height - 16 * s) / 2, layout.lines[i], s, notice_text_rgb,
                  clip);
    }
}

}  // namespace veludra
