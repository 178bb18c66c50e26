#include "screen/screen.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <optional>
#include <utility>

#include "screen/keys.h"
#include "screen/number_format.h"
#include "screen/primitives.h"
#include "screen/text_codec.h"

namespace veludra {

namespace {

constexpr long hundredths_per_day = 24L * 60 * 60 * 100;

Colour palette_index(int colour) {
    assert(colour >= 0 && colour <= 15);
    return static_cast<Colour>(colour & 0x0F);
}

// Lines may end millions of units away (two nearly parallel lines meet far
// off). Ends beyond this many pixels are first clipped, in double, to a box of
// that size around the surface, which changes no visible pixel and keeps the
// primitives' integer arithmetic small.
constexpr double far_px = 1 << 22;

std::optional<std::pair<WindowMapping::Exact, WindowMapping::Exact>> clip_far(
    WindowMapping::Exact a, WindowMapping::Exact b) {
    const auto near = [](WindowMapping::Exact p) {
        return std::fabs(p.x_px) <= far_px && std::fabs(p.y_px) <= far_px;
    };
    if (near(a) && near(b)) return std::pair{a, b};
    // Liang-Barsky against |x|, |y| <= far_px.
    double t_enter = 0;
    double t_leave = 1;
    const double dx = b.x_px - a.x_px;
    const double dy = b.y_px - a.y_px;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x_px + far_px, far_px - a.x_px, a.y_px + far_px, far_px - a.y_px};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return std::nullopt;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0) {
            t_enter = std::max(t_enter, t);
        } else {
            t_leave = std::min(t_leave, t);
        }
    }
    if (!(t_enter <= t_leave)) return std::nullopt;
    return std::pair{WindowMapping::Exact{a.x_px + t_enter * dx, a.y_px + t_enter * dy},
                     WindowMapping::Exact{a.x_px + t_leave * dx, a.y_px + t_leave * dy}};
}

std::string trace_args(std::initializer_list<float> values) {
    std::string line;
    for (const float value : values) line += " " + trace_number(value);
    return line;
}

}  // namespace

Screen::Screen(Host& host, TraceSink* trace)
    : host_(host), trace_(trace), own_surface_(std::make_unique<Surface>()), surface_(*own_surface_),
      pen_(centre_of_surface()) {}

Screen::Screen(Host& host, Surface& surface, TraceSink* trace)
    : host_(host), trace_(trace), surface_(surface), pen_(centre_of_surface()) {}

Point Screen::centre_of_surface() const {
    return {float((double(window_.left()) + window_.right()) / 2),
            float((double(window_.bottom()) + window_.top()) / 2)};
}

void Screen::trace(std::string_view line) {
    if (trace_) trace_->write(line);
}

void Screen::draw_from_clear(std::int64_t clears) {
    draw_from_clear_ = clears_ + clears;
    drawing_ = clears <= 0;
}

void Screen::draw_from(const Surface& pixels) {
    surface_ = pixels;
    surface_.mark_changed({0, 0, Surface::width, Surface::height});
    drawing_ = true;
    draw_from_clear_ = clears_;
}

void Screen::cleared() {
    ++clears_;
    if (!drawing_ && clears_ >= draw_from_clear_) drawing_ = true;
    if (drawing_) surface_.fill(0);
}

void Screen::set_screen_mode() {
    trace("set_screen_mode");
    cleared();
    cursor_ = {};
    pen_ = centre_of_surface();
}

void Screen::set_window(float x1, float y1, float x2, float y2) {
    if (tracing()) trace("set_window" + trace_args({x1, y1, x2, y2}));
    window_ = WindowMapping(x1, y1, x2, y2);
}

void Screen::clear_screen() {
    trace("clear_screen");
    cleared();
    cursor_ = {};
    pen_ = centre_of_surface();
}

void Screen::set_color(int colour) {
    if (tracing()) trace("set_color " + std::to_string(colour));
    colour_ = palette_index(colour);
}

void Screen::locate(int row, int column) {
    assert(row >= 1 && row <= rows && column >= 1 && column <= columns);
    if (tracing()) trace("locate " + std::to_string(row) + " " + std::to_string(column));
    cursor_ = {std::clamp(row, 1, rows), std::clamp(column, 1, columns)};
}

void Screen::write_cells(std::string_view cp437) {
    for (const char code : cp437) {
        if (drawing_) {
            draw_text_cell(surface_, cursor_.row, cursor_.column, static_cast<unsigned char>(code),
                           palette_index(colour_));
        }
        // Text never runs past the last column; should it, it is cut there.
        cursor_.column = std::min(cursor_.column + 1, columns + 1);
    }
}

void Screen::end_line() {
    // The screen never scrolls: a line ended on the last row stays there.
    cursor_ = {std::min(cursor_.row + 1, rows), 1};
}

void Screen::print_text(std::string_view source, LineEnd end) {
    // The trace and the host see the text as written, in the run's language.
    const std::string_view text = translated(language_, source);
    const std::string cells = utf8_to_cp437(text);
    if (tracing()) {
        trace("print_text " + std::to_string(cursor_.row) + " " + std::to_string(cursor_.column) +
              " " + trace_text(cells));
    }
    host_.text_printed({cursor_.row, cursor_.column, text, colour_, clears_});
    write_cells(cells);
    if (end == LineEnd::yes) end_line();
}

void Screen::print_number(float value, NumberEnd end) {
    print_formatted_number(format_number(value), end);
}

void Screen::print_number(std::int16_t value, NumberEnd end) {
    print_formatted_number(format_number(value), end);
}

void Screen::print_formatted_number(std::string_view text, NumberEnd end) {
    if (tracing()) {
        trace("print_number " + std::to_string(cursor_.row) + " " +
              std::to_string(cursor_.column) + " " + trace_text(text));
    }
    host_.text_printed({cursor_.row, cursor_.column, text, colour_, clears_});
    write_cells(text);
    if (end == NumberEnd::line_end) {
        end_line();
        return;
    }
    // Print zones are 14 columns wide and start at columns 1, 15, ..., 71; the
    // cursor moves to the first zone start at or after it, or past the last
    // zone to the next row.
    constexpr int zone_width = 14;
    constexpr int last_zone = 71;
    const int zone_start = ((cursor_.column - 2) / zone_width + 1) * zone_width + 1;
    if (zone_start > last_zone) {
        end_line();
    } else {
        cursor_.column = zone_start;
    }
}

void Screen::draw_line(Point from, Point to, int colour) {
    if (tracing()) {
        trace("draw_line" + trace_args({from.x, from.y, to.x, to.y}) + " " +
              std::to_string(colour));
    }
    pen_ = to;
    if (!drawing_) return;
    const auto clipped = clip_far(window_.to_pixel_exact(from), window_.to_pixel_exact(to));
    if (!clipped) return;
    draw_line_px(surface_, WindowMapping::round(clipped->first),
                 WindowMapping::round(clipped->second), palette_index(colour));
}

void Screen::draw_line(Point to, int colour) { draw_line(pen_, to, colour); }

void Screen::fill_box(Point corner1, Point corner2, int colour) {
    if (tracing()) {
        trace("fill_box" + trace_args({corner1.x, corner1.y, corner2.x, corner2.y}) + " " +
              std::to_string(colour));
    }
    if (drawing_) {
        fill_box_px(surface_, window_.to_pixel(corner1), window_.to_pixel(corner2), palette_index(colour));
    }
    pen_ = corner2;
}

void Screen::plot_point(Point p) { plot_point(p, colour_); }

void Screen::plot_point(Point p, int colour) {
    if (tracing()) trace("plot_point" + trace_args({p.x, p.y}) + " " + std::to_string(colour));
    const PixelPoint px = window_.to_pixel(p);
    if (drawing_ && Surface::contains(int(px.x_px), int(px.y_px))) {
        surface_.set(int(px.x_px), int(px.y_px), palette_index(colour));
    }
    pen_ = p;
}

void Screen::draw_circle(Point centre, float radius, int colour) {
    if (tracing()) {
        trace("draw_circle" + trace_args({centre.x, centre.y, radius}) + " " +
              std::to_string(colour));
    }
    if (drawing_) {
        draw_circle_px(surface_, window_.to_pixel(centre), window_.to_pixels_across(radius),
                       palette_index(colour));
    }
    pen_ = centre;
}

void Screen::paint_region(Point start, int fill, int border) {
    if (tracing()) {
        trace("paint_region" + trace_args({start.x, start.y}) + " " + std::to_string(fill) + " " +
              std::to_string(border));
    }
    if (drawing_) {
        paint_region_px(surface_, window_.to_pixel(start), palette_index(fill), palette_index(border));
    }
    pen_ = start;
}

void Screen::show() {
    host_.show(surface_);
    surface_.clear_changed();
}

std::string Screen::read_key() {
    show();
    std::string key = host_.take_key();
    if (!key.empty() && tracing()) trace("read_key " + key_name(key));
    return key;
}

float Screen::clock_seconds() { return static_cast<float>(clock_hundredths() / 100.0); }

std::int32_t Screen::clock_hundredths() {
    show();
    return host_.clock_hundredths();
}

void Screen::beep() {
    trace("beep");
    host_.beep();
}

void Screen::end_program() {
    trace("end_program");
    show();
    throw ProgramExit{0};
}

void Screen::pause_seconds(float d) {
    if (tracing()) trace("pause_seconds " + trace_number(d));
    // Counted in the clock's whole hundredths. The difference of two readings
    // as singles can fall a hair short of d (singles lie 1/128 s apart in the
    // evening), and a pause would then last a tick longer at some hours.
    const long wanted = std::lround(double(d) * 100);
    host_.pause_started(wanted);
    const std::int32_t start = clock_hundredths();
    for (;;) {
        long elapsed = long{clock_hundredths()} - start;
        // The clock falls back to 0 at midnight; count on across it.
        if (elapsed < 0) elapsed += hundredths_per_day;
        if (elapsed >= wanted) return;
    }
}

}  // namespace veludra
