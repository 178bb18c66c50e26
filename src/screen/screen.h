// The screen contract: every lesson draws, writes, reads keys and paces itself
// through one Screen, which it receives by reference. Screen holds the state
// that all lessons share (current colour, text cursor, graphics pen, window),
// turns window units into pixels in one place, draws on its Surface through
// the pixel primitives, and asks its Host for keys, time and sound. When a
// TraceSink is attached, every operation is also written to it as one line.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "screen/host.h"
#include "screen/point.h"
#include "screen/surface.h"
#include "screen/trace.h"
#include "screen/translation.h"
#include "screen/window_mapping.h"

namespace veludra {

enum class LineEnd { no, yes };

// What print_number does after the number: end the line, or move to the next
// print zone (columns 15, 29, 43, 57, 71).
enum class NumberEnd { line_end, next_zone };

struct TextCursor {
    int row = 1;     // 1..30
    int column = 1;  // 1..80 (81 just after the last column)
    friend bool operator==(const TextCursor&, const TextCursor&) = default;
};

class Screen {
public:
    static constexpr int rows = 30;
    static constexpr int columns = 80;

    explicit Screen(Host& host, TraceSink* trace = nullptr);
    // Draws on the caller's surface instead of one of its own, as it finds
    // it (a blank Surface, as a new Screen's): for a run that keeps the
    // screen it ends on without a copy of 300 KB. The surface outlives the
    // Screen.
    Screen(Host& host, Surface& surface, TraceSink* trace = nullptr);
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // Clears the surface, puts the cursor at 1, 1 and the pen at the centre.
    void set_screen_mode();
    // Corners in any order; the window holds until the next call.
    void set_window(float x1, float y1, float x2, float y2);
    // Every pixel to 0, cursor to 1, 1, pen to the centre; colour unchanged.
    void clear_screen();
    void set_color(int colour);
    void locate(int row, int column);

    // The language the texts are written in; Italian until set. The
    // lessons write their Italian texts, and print_text and set_caption
    // write each one's translation instead (translation.h).
    void set_language(Language language) { language_ = language; }
    Language language() const { return language_; }

    // Writes the UTF-8 text, in the screen's language, one code page 437
    // cell per character from the cursor; cells are opaque (glyph in the current colour, the rest 0).
    // Without line end the cursor stays just right of the last character,
    // with it, the cursor goes to column 1 of the next row.
    void print_text(std::string_view text, LineEnd end);
    // The number in the screen's number format (sign, digits, one space).
    void print_number(float value, NumberEnd end);
    void print_number(std::int16_t value, NumberEnd end);

    // Solid, one pixel wide, both ends included, clipped. The pen ends at `to`.
    void draw_line(Point from, Point to, int colour);
    // Starts at the pen: the end of the previous line or the last plotted point.
    void draw_line(Point to, int colour);
    // Edges included, clipped; the pen ends at corner2.
    void fill_box(Point corner1, Point corner2, int colour);
    // In the current colour, or in the colour given; the pen ends at the point.
    void plot_point(Point p);
    void plot_point(Point p, int colour);
    // Outline; pixel radius = radius * 639 / 800, nearest, the same up and
    // across. The pen ends at the centre.
    void draw_circle(Point centre, float radius, int colour);
    // Flood fill from start, bounded by the border colour and the surface.
    void paint_region(Point start, int fill, int border);

    // The oldest waiting key, or "" at once when none waits.
    std::string read_key();
    // Time of day in seconds (hundredths / 100) as a single.
    float clock_seconds();
    void beep();
    // Ends the program with status 0 by unwinding to the command line.
    [[noreturn]] void end_program();
    // Busy-waits on the clock until it has advanced by at least d seconds,
    // counting across midnight.
    void pause_seconds(float d);

    // Tells the host what is being shown ("" for the menu), for a window's
    // title; not part of the picture and not traced.
    void set_caption(std::string_view caption) {
        host_.set_caption(translated(language_, caption, text_place::title));
    }

    // For a replay that needs only the screen where it stops (the lessons
    // never read pixels back): pixels are drawn only from the clears-th
    // clear_screen or set_screen_mode from now on, since every one before
    // it is wiped anyway; 0 draws at once, as a new Screen does. Everything
    // else (colour, cursor, pen, window, trace, the host's calls) goes on
    // as always, so the program takes the same course.
    void draw_from_clear(std::int64_t clears);
    // The clear_screen and set_screen_mode calls so far.
    std::int64_t clears() const { return clears_; }
    // Takes these pixels as the surface's, all of it changed, and draws
    // from now on: for a replay that reaches a moment whose picture was
    // kept (the rest of the state is the program's own and came with it).
    void draw_from(const Surface& pixels);
    bool drawing() const { return drawing_; }
    // Where the menu's items are and which keys a lesson reads, for hosts
    // that turn taps into keys; not part of the picture and not traced.
    void set_menu(std::span<const int> item_rows, int highlighted) { host_.set_menu(item_rows, highlighted); }
    void set_lesson_keys(LessonKeys keys) { host_.set_lesson_keys(keys); }

    const Surface& surface() const { return surface_; }
    int color() const { return colour_; }
    TextCursor cursor() const { return cursor_; }
    Point pen() const { return pen_; }
    const WindowMapping& window() const { return window_; }

private:
    void write_cells(std::string_view cp437);
    void print_formatted_number(std::string_view text, NumberEnd end);
    void end_line();
    Point centre_of_surface() const;
    void trace(std::string_view line);
    void show();
    std::int32_t clock_hundredths();
    bool tracing() const { return trace_ != nullptr; }
    // A clear_screen or set_screen_mode: counted, and drawing starts again
    // at the one that draw_from_clear named.
    void cleared();

    Host& host_;
    TraceSink* trace_;
    std::unique_ptr<Surface> own_surface_;  // none when it draws on the caller's
    Surface& surface_;
    WindowMapping window_;
    int colour_ = 15;
    TextCursor cursor_;
    Point pen_;
    Language language_ = Language::it;
    bool drawing_ = true;
    std::int64_t clears_ = 0;  // the screen clears so far, for replays and the host's text_printed
    std::int64_t draw_from_clear_ = 0;
};

}  // namespace veludra
