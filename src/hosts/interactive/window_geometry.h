// Where the 640 x 480 screen goes on the desktop: the whole factor the window
// opens at, and the rectangle the screen fills inside a window of any size.
#pragma once

#include <vector>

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

// Room left on each axis for a window manager's frame and title bar when the
// window opens at the largest size that fits.
inline constexpr int window_frame_px = 48;

// The size a window opens at when no scale is asked for: the largest 4:3
// rectangle inside the usable part of the desktop less the frame's room, so
// that the area scaling fills it (1.5 times the screen on a 1024 x 768
// display); never below 640 x 480.
PixelSize opening_size(PixelSize usable_desktop);

// The screen inside a window (or a full screen) of this size: scaled by the
// largest whole factor that fits, centred, the rest left as black bars. A
// window smaller than 640 x 480 gets the screen shrunk to fit, its shape
// kept, since no whole factor fits there.
PixelRect letterbox(PixelSize window);

// How the screen fills an area larger than 640 x 480.
enum class Scaling {
    whole,  // the largest whole factor that fits, black bars around it
    sharp,  // the largest whole factor, then a smooth step to the largest size that fits
    area,   // a whole factor where it fills the area, else the largest size that fits,
            // each output pixel the average of the screen pixels it covers
};

// How much of the largest 4:3 rectangle a whole factor must fill for the
// area scaling to keep to it.
inline constexpr double whole_fill_share = 0.95;

// Where the picture goes in an area (a window, a full screen). whole: as
// letterbox. sharp: the largest 4:3 rectangle that fits, centred. Either way
// an area smaller than 640 x 480 gets the screen at 1:1, centred and cut at
// the edges (x or y negative), since shrinking it would drop whole rows and
// columns of every letter.
PixelRect picture_rect(PixelSize area, Scaling scaling);

// area: a whole factor's picture when it fills at least whole_fill_share of
// the largest 4:3 rectangle, else that rectangle, at any size (on a small
// screen smaller than 640 x 480 too, the whole picture shown, as on a phone).

// The whole factor of the sharp scaling's first step for a picture of this
// size: the largest k with 640k x 480k inside it, at least 1.
int whole_factor(PixelSize picture);

// Sharp scaling, one axis at a time, as pixel-art emulators do it: the
// source (length n) is first enlarged k times by repeating pixels, then the
// intermediate (length nk) is stretched to the target length with a linear
// filter that samples at pixel centres. Target pixel t then lies between
// source pixels `first` and `second` (equal where t falls inside one
// repeated block), and takes second_weight / 256 of the second.
//
// With u = (t + 1/2) * nk / target - 1/2, clamped to [0, nk - 1], the
// intermediate pixels are floor(u) and floor(u) + 1 (clamped), and the
// weight is the fraction of u rounded to 256ths; all of it in integers,
// from u * 2 * target = (2t + 1) * nk - target. When target is nk, u = t and
// every weight is 0: the whole-factor scaling is the same taps.
struct SampleTap {
    int first = 0;
    int second = 0;
    int second_weight = 0;  // 0 to 256
    friend bool operator==(const SampleTap&, const SampleTap&) = default;
};
std::vector<SampleTap> sample_taps(int source_length, int factor, int target_length);

// The target pixels [begin, end) whose taps read any of the source pixels
// [first, last); an empty span (begin == end) when none do.
struct TargetSpan {
    int begin = 0;
    int end = 0;
    friend bool operator==(const TargetSpan&, const TargetSpan&) = default;
};
// Area-coverage taps for a target at least as long as the source: target
// pixel t covers the source interval [t n / T, (t + 1) n / T), no longer than
// one source pixel, so at most two source pixels, and takes of the second
// the share of t that it covers, in 256ths. Where T is a multiple of n every
// weight is 0 (the whole factor); otherwise only the target pixels that
// straddle a source pixel's edge blend, and a flat area keeps its colour.
// A target shorter than the source (a small screen) takes for each pixel the
// two source pixels nearest its centre, weighed by distance: every source
// pixel cannot be seen whole there anyway.
std::vector<SampleTap> area_taps(int source_length, int target_length);

TargetSpan target_span(const std::vector<SampleTap>& taps, int first, int last);

// One channel of a blend: a and b (0..255) mixed with weight w of b in 256ths.
constexpr int blend_channel(int a, int b, int w) { return (a * (256 - w) + b * w + 128) >> 8; }

}  // namespace veludra
