// The window's pixels: the screen scaled into the window's surface, the key
// bar and the notices drawn over it (never into the screen, so F12's picture
// and a recording never hold them), and what changed sent to the display.
//   - show() copies what was drawn since the call before into the window's
//     own copy of the screen, comparing only each row's span that the
//     screen marks drawn on, and keeps the runs not presented yet;
//   - present() scales only the changed runs (the Scaler) straight into the
//     window's surface, and sends the display only the rectangles around
//     them (UpdateRects); overlays that changed put the picture back under
//     the old ones first.
#pragma once

#include <SDL.h>

#include <optional>
#include <span>

#include "hosts/interactive/platform.h"
#include "hosts/interactive/scaler.h"
#include "hosts/interactive/update_rects.h"
#include "hosts/interactive/window_geometry.h"
#include "hosts/window/overlay.h"
#include "hosts/window/x11_display.h"
#include "screen/point.h"
#include "screen/surface.h"
#include "screen/translation.h"

namespace veludra {

class WindowPicture {
public:
    // The window is hidden until the first present, which shows it.
    WindowPicture(SDL_Window& window, const std::optional<X11Display>& x11, Language language);

    // The screen as drawn now (Host::show).
    void show(const Surface& surface);
    // Whether anything waits to be presented.
    bool pending() const { return !pending_.empty() || redraw_all_ || overlays_changed_; }
    // The overlays to show now; a change is presented with the next present.
    void set_overlays(const Overlays& overlays);
    void present();

    // The window's size or scaling changed: all of it again, at once when
    // the window is shown.
    void lay_out(Scaling scaling);
    // The scaling the first picture is laid out with, before the window shows.
    void set_scaling(Scaling scaling) { scaling_ = scaling; }
    void set_palette(const PaletteRgb& palette);
    // The display lost the window's pixels (an expose): sent again.
    void expose();

    // The screen as last shown.
    const Surface& screen() const { return shown_; }
    // What a click at a pixel of the window is on: a bar's button (its
    // index in the bar last drawn), the bar's strip, or a pixel of the
    // screen; nothing outside the picture.
    struct ClickTarget {
        std::optional<BarButton> button;
        bool on_bar = false;
        std::optional<PixelPoint> screen_px;
    };
    ClickTarget at(int x, int y) const;
    // Where the bar with these buttons would go in the window now.
    BarLayout bar_place(std::span<const BarEntry> bar) const;
    // The window's rectangle the picture fills.
    const PixelRect& picture() const { return scaler_.picture(); }

private:
    // Scales the box of the screen into the window surface (the bars too,
    // black, when whole_window) and returns the window's rectangle that it
    // changed; the rectangles to send for it are left in update_rects_.
    SDL_Rect render_picture(PixelBox box, bool whole_window);
    // The box of the screen whose pixels the window's rectangle shows, a
    // pixel more on each side for the blended ones; empty when the rectangle
    // is not all inside the picture.
    PixelBox screen_under(const PixelRect& rect) const;
    // Draws the overlays to show now over the window surface and returns
    // what they cover.
    SDL_Rect draw_overlays();
    // Draws the overlays last drawn again, within clip alone.
    void redraw_overlays(const PixelRect& clip);
    // Sends a rectangle of the window surface to the display.
    void send(const SDL_Rect& rect);
    // Sends the rectangles of update_rects_.
    void send_update();

    SDL_Window& window_;
    const std::optional<X11Display>& x11_;
    const Language language_;
    Scaling scaling_ = Scaling::whole;

    Surface shown_;        // the screen as last shown; its changed box is unused
    ChangedRuns changed_;  // what changed in it and is not presented yet
    PixelBox pending_;     // the box around the changed runs
    bool redraw_all_ = true;  // the window surface needs the whole picture and its bars
    bool window_shown_ = false;
    bool background_set_ = false;  // the first picture as the window's background (X11Display)
    SDL_Surface* window_surface_ = nullptr;  // owned by the window
    Scaler scaler_;
    UpdateRects update_rects_;

    Overlays wanted_;           // to show now
    bool overlays_changed_ = false;
    Overlays drawn_;            // as last drawn into the window surface
    SDL_Rect overlays_rect_{};  // what they cover there
    BarLayout bar_layout_;
    NoticesLayout notices_layout_;
};

}  // namespace veludra
