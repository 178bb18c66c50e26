// The raster that everything is drawn on: 640 x 480 palette indices and what
// has been drawn on since the screen was last shown, as each row's span of
// drawn pixels and the box around them. Drawing rules, clipping and state
// live in the primitives and in Screen.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <span>

namespace veludra {

using Colour = std::uint8_t;  // palette index 0..15

// A box of pixels, left and top included, right and bottom excluded.
// A run of pixels in one row, left included, right excluded; left == right
// is none.
struct RowSpan {
    int left = 0;
    int right = 0;

    bool empty() const { return left >= right; }
    // The smallest run that holds both; an empty run adds nothing.
    RowSpan united(const RowSpan& other) const {
        if (other.empty()) return *this;
        if (empty()) return other;
        return {std::min(left, other.left), std::max(right, other.right)};
    }
    friend bool operator==(const RowSpan&, const RowSpan&) = default;
};

struct PixelBox {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool empty() const { return left >= right || top >= bottom; }
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    // The smallest box that holds both; an empty box adds nothing.
    PixelBox united(const PixelBox& other) const {
        if (other.empty()) return *this;
        if (empty()) return other;
        return {std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
                std::max(bottom, other.bottom)};
    }
    friend bool operator==(const PixelBox&, const PixelBox&) = default;
};

// The pixels are fresh zeroed memory from the system (calloc of 300 KB),
// which no page of is touched before something is drawn on it: a run that
// draws the menu and ends pays only for the rows the menu draws. A clear
// to 0 of pixels that are all 0 writes nothing.
class Surface {
public:
    static constexpr int width = 640;
    static constexpr int height = 480;

    Surface() : pixels_(fresh_pixels()) {}
    Surface(const Surface& other) : pixels_(fresh_pixels()) { *this = other; }
    Surface& operator=(const Surface& other) {
        if (this == &other) return *this;
        std::memcpy(pixels_.get(), other.pixels_.get(), pixel_count);
        all_zero_ = other.all_zero_;
        changed_ = other.changed_;
        spans_ = other.spans_;
        return *this;
    }

    static constexpr bool contains(int x_px, int y_px) {
        return x_px >= 0 && x_px < width && y_px >= 0 && y_px < height;
    }

    // Out-of-surface reads give colour 0; out-of-surface writes are dropped.
    Colour at(int x_px, int y_px) const {
        return contains(x_px, y_px) ? pixels_[std::size_t(index(x_px, y_px))] : Colour{0};
    }
    void set(int x_px, int y_px, Colour colour) {
        if (!contains(x_px, y_px)) return;
        all_zero_ = false;
        pixels_[std::size_t(index(x_px, y_px))] = colour;
        mark_row(y_px, x_px, x_px + 1);
    }

    // Unchecked access for primitives that have already clipped; whoever
    // writes through it marks what it wrote with mark_row or mark_changed.
    Colour* row(int y_px) {
        all_zero_ = false;
        return &pixels_[std::size_t(index(0, y_px))];
    }
    const Colour* row(int y_px) const { return &pixels_[std::size_t(index(0, y_px))]; }

    void fill(Colour colour) {
        if (colour != 0 || !all_zero_) std::memset(pixels_.get(), colour, pixel_count);
        all_zero_ = colour == 0;
        mark_changed({0, 0, width, height});
    }
    std::span<const Colour, std::size_t(width) * height> pixels() const {
        return std::span<const Colour, pixel_count>(pixels_.get(), pixel_count);
    }

    // What has been drawn since clear_changed, whether or not it changed a
    // pixel's colour: in each row, the span from the leftmost pixel written
    // to the rightmost, and the box around all the spans. A row outside the
    // box has an empty span. Hosts show only these.
    const PixelBox& changed() const { return changed_; }
    const RowSpan& changed_span(int y_px) const { return spans_[std::size_t(y_px)]; }
    // Marks every row of the box (clipped to the surface) over its columns.
    void mark_changed(const PixelBox& box) {
        const PixelBox clipped{std::max(box.left, 0), std::max(box.top, 0), std::min(box.right, width),
                               std::min(box.bottom, height)};
        if (clipped.empty()) return;
        changed_ = changed_.united(clipped);
        for (int y = clipped.top; y < clipped.bottom; ++y) {
            RowSpan& span = spans_[std::size_t(y)];
            span = span.united({clipped.left, clipped.right});
        }
    }
    // Marks pixels left to right - 1 of row y_px, which lie on the surface.
    void mark_row(int y_px, int left, int right) {
        RowSpan& span = spans_[std::size_t(y_px)];
        span = span.united({left, right});
        changed_ = changed_.united({left, y_px, right, y_px + 1});
    }
    // The same in two steps, for a primitive that marks hundreds of rows
    // (a line): each row's span, then once the box around all of them, which
    // must hold every span so marked.
    void mark_row_span(int y_px, int left, int right) {
        RowSpan& span = spans_[std::size_t(y_px)];
        span = span.united({left, right});
    }
    void mark_box(const PixelBox& box) { changed_ = changed_.united(box); }
    void clear_changed() {
        for (int y = changed_.top; y < changed_.bottom; ++y) spans_[std::size_t(y)] = {};
        changed_ = {};
    }

    // Two surfaces are equal when their pixels are.
    friend bool operator==(const Surface& a, const Surface& b) {
        return std::memcmp(a.pixels_.get(), b.pixels_.get(), pixel_count) == 0;
    }

private:
    static constexpr std::size_t pixel_count = std::size_t(width) * height;
    static constexpr int index(int x_px, int y_px) { return y_px * width + x_px; }

    struct Free {
        void operator()(Colour* pixels) const { std::free(pixels); }
    };
    static std::unique_ptr<Colour[], Free> fresh_pixels() {
        auto* pixels = static_cast<Colour*>(std::calloc(pixel_count, 1));
        if (pixels == nullptr) throw std::bad_alloc();
        return std::unique_ptr<Colour[], Free>(pixels);
    }

    std::unique_ptr<Colour[], Free> pixels_;
    bool all_zero_ = true;
    PixelBox changed_{0, 0, width, height};
    std::array<RowSpan, height> spans_ = all_rows();

    static constexpr std::array<RowSpan, height> all_rows() {
        std::array<RowSpan, height> spans{};
        spans.fill({0, width});
        return spans;
    }
};

// The standard 16-colour palette as 0xRRGGBB, for hosts and image export.
inline constexpr std::array<std::uint32_t, 16> palette_rgb{
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

}  // namespace veludra
