#include "hosts/interactive/window_geometry.h"

#include <algorithm>

#include "screen/surface.h"

namespace veludra {

int choose_scale(PixelSize usable_desktop) {
    const int across = (usable_desktop.width - desktop_margin_px) / Surface::width;
    const int down = (usable_desktop.height - desktop_margin_px) / Surface::height;
    return std::max(1, std::min(across, down));
}

PixelSize opening_size(PixelSize usable_desktop) {
    const int width = usable_desktop.width - window_frame_px;
    const int height = usable_desktop.height - window_frame_px;
    PixelSize size{width, width * Surface::height / Surface::width};
    if (size.height > height) size = {height * Surface::width / Surface::height, height};
    if (size.width < Surface::width || size.height < Surface::height) return {Surface::width, Surface::height};
    return size;
}

PixelRect letterbox(PixelSize window) {
    const int scale = std::min(window.width / Surface::width, window.height / Surface::height);
    PixelSize shown{Surface::width * scale, Surface::height * scale};
    if (scale < 1) {
        // Too small for 640 x 480: fit the side that runs out first and scale
        // the other to keep the 4:3 shape (rounded down, so it still fits).
        if (window.width * Surface::height <= window.height * Surface::width) {
            shown = {window.width, window.width * Surface::height / Surface::width};
        } else {
            shown = {window.height * Surface::width / Surface::height, window.height};
        }
        shown = {std::max(shown.width, 0), std::max(shown.height, 0)};
    }
    return {(window.width - shown.width) / 2, (window.height - shown.height) / 2, shown.width,
            shown.height};
}

}  // namespace veludra

namespace veludra {

namespace {

// The largest rectangle of the screen's shape that fits, centred: the side
// that runs out first takes the whole area; the other keeps the 4:3 shape,
// rounded down so that it still fits.
PixelRect largest_fit(PixelSize area) {
    PixelSize shown{};
    if (area.width * Surface::height <= area.height * Surface::width) {
        shown = {area.width, area.width * Surface::height / Surface::width};
    } else {
        shown = {area.height * Surface::width / Surface::height, area.height};
    }
    return {(area.width - shown.width) / 2, (area.height - shown.height) / 2, shown.width, shown.height};
}

}  // namespace

PixelRect picture_rect(PixelSize area, Scaling scaling) {
    if (scaling == Scaling::area) {
        if (area.width <= 0 || area.height <= 0) return {};
        const PixelRect fit = largest_fit(area);
        const int k = std::min(area.width / Surface::width, area.height / Surface::height);
        const long long whole_px = 1LL * k * Surface::width * k * Surface::height;
        if (k >= 1 && double(whole_px) >= whole_fill_share * double(1LL * fit.width * fit.height)) {
            return {(area.width - k * Surface::width) / 2, (area.height - k * Surface::height) / 2, k * Surface::width,
                    k * Surface::height};
        }
        return fit;
    }
    if (area.width < Surface::width || area.height < Surface::height) {
        return {(area.width - Surface::width) / 2, (area.height - Surface::height) / 2, Surface::width,
                Surface::height};
    }
    if (scaling == Scaling::whole) return letterbox(area);
    return largest_fit(area);
}

std::vector<SampleTap> area_taps(int source_length, int target_length) {
    std::vector<SampleTap> taps;
    if (source_length <= 0 || target_length <= 0) return taps;
    taps.reserve(std::size_t(target_length));
    const long long n = source_length;
    const long long big_t = target_length;
    for (long long t = 0; t < big_t; ++t) {
        if (big_t < n) {
            // Centre of t in source units, u = (t + 1/2) n / T - 1/2, as 2T ths.
            const long long u2t = (2 * t + 1) * n - big_t;
            const long long first = std::max(0LL, u2t / (2 * big_t));
            const long long rest = std::max(0LL, u2t - first * 2 * big_t);
            const int weight = int((rest * 256 + big_t) / (2 * big_t));
            taps.push_back({int(first), int(std::min(first + 1, n - 1)), first + 1 < n ? weight : 0});
            continue;
        }
        // t covers [t n, (t + 1) n) in units of 1 / T source pixels.
        const long long start = t * n;
        const long long end = start + n;
        const long long first = start / big_t;
        const long long edge = (first + 1) * big_t;  // the end of source pixel `first`
        if (end <= edge || first + 1 >= n) {
            taps.push_back({int(first), int(first), 0});
        } else {
            const int weight = int(((end - edge) * 256 + n / 2) / n);
            taps.push_back({int(first), int(first + 1), weight});
        }
    }
    return taps;
}

int whole_factor(PixelSize picture) {
    return std::max(1, std::min(picture.width / Surface::width, picture.height / Surface::height));
}

std::vector<SampleTap> sample_taps(int source_length, int factor, int target_length) {
    std::vector<SampleTap> taps;
    if (source_length <= 0 || factor <= 0 || target_length <= 0) return taps;
    taps.reserve(std::size_t(target_length));
    const long long intermediate = static_cast<long long>(source_length) * factor;
    const long long denominator = 2LL * target_length;
    for (int t = 0; t < target_length; ++t) {
        // u * denominator, clamped to the intermediate's first and last centres.
        long long scaled_u = (2LL * t + 1) * intermediate - target_length;
        scaled_u = std::clamp(scaled_u, 0LL, (intermediate - 1) * denominator);
        const long long below = scaled_u / denominator;
        const long long fraction = scaled_u % denominator;
        const long long above = std::min(below + 1, intermediate - 1);
        SampleTap tap{int(below / factor), int(above / factor),
                      int((fraction * 256 + denominator / 2) / denominator)};
        // A tap that reads one pixel names it twice, so that its span is exact.
        if (tap.second_weight == 256) tap = {tap.second, tap.second, 0};
        if (tap.second_weight == 0 || tap.first == tap.second) tap = {tap.first, tap.first, 0};
        taps.push_back(tap);
    }
    return taps;
}

TargetSpan target_span(const std::vector<SampleTap>& taps, int first, int last) {
    if (first >= last) return {};
    // Both taps of a pixel never decrease along the target (and second is
    // never below first), so the pixels that read the span are one run.
    const auto begin = std::partition_point(taps.begin(), taps.end(),
                                            [first](const SampleTap& tap) { return tap.second < first; });
    const auto end =
        std::partition_point(begin, taps.end(), [last](const SampleTap& tap) { return tap.first < last; });
    return {int(begin - taps.begin()), int(end - taps.begin())};
}

}  // namespace veludra
