// Where the 640 x 480 screen goes on the desktop: the whole factor the window
// opens at, and the rectangle the screen fills inside a window of any size.
#pragma once

namespace veludra {

struct PixelSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// Room left on each axis for the window's frame and title bar, in pixels.
inline constexpr int desktop_margin_px = 64;

// The largest whole factor k at which a 640k x 480k window, with the margin
// around it, fits the usable part of the desktop; at least 1 however small
// the desktop.
int choose_scale(PixelSize usable_desktop);

// The screen inside a window (or a full screen) of this size: scaled by the
// largest whole factor that fits, centred, the rest left as black bars. A
// window smaller than 640 x 480 gets the screen shrunk to fit, its shape
// kept, since no whole factor fits there.
PixelRect letterbox(PixelSize window);

}  // namespace veludra
