// The raster that everything is drawn on: 640 x 480 palette indices and the
// box that has changed since the screen was last shown. Drawing rules,
// clipping and state live in the primitives and in Screen.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace veludra {

using Colour = std::uint8_t;  // palette index 0..15

// A box of pixels, left and top included, right and bottom excluded.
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

class Surface {
public:
    static constexpr int width = 640;
    static constexpr int height = 480;

    static constexpr bool contains(int x_px, int y_px) {
        return x_px >= 0 && x_px < width && y_px >= 0 && y_px < height;
    }

    // Out-of-surface reads give colour 0; out-of-surface writes are dropped.
    Colour at(int x_px, int y_px) const {
        return contains(x_px, y_px) ? pixels_[index(x_px, y_px)] : Colour{0};
    }
    void set(int x_px, int y_px, Colour colour) {
        if (!contains(x_px, y_px)) return;
        pixels_[index(x_px, y_px)] = colour;
        mark_changed({x_px, y_px, x_px + 1, y_px + 1});
    }

    // Unchecked access for primitives that have already clipped; whoever
    // writes through it marks what it wrote with mark_changed.
    Colour* row(int y_px) { return &pixels_[index(0, y_px)]; }
    const Colour* row(int y_px) const { return &pixels_[index(0, y_px)]; }

    void fill(Colour colour) {
        pixels_.fill(colour);
        mark_changed({0, 0, width, height});
    }
    const std::array<Colour, width * height>& pixels() const { return pixels_; }

    // What has been drawn since clear_changed: every write widens it, whether
    // or not it changed a pixel's colour. Hosts show only this box.
    const PixelBox& changed() const { return changed_; }
    void mark_changed(const PixelBox& box) {
        changed_ = changed_.united({std::max(box.left, 0), std::max(box.top, 0),
                                    std::min(box.right, width), std::min(box.bottom, height)});
    }
    void clear_changed() { changed_ = {}; }

    // Two surfaces are equal when their pixels are.
    friend bool operator==(const Surface& a, const Surface& b) { return a.pixels_ == b.pixels_; }

private:
    static constexpr int index(int x_px, int y_px) { return y_px * width + x_px; }

    std::array<Colour, width * height> pixels_{};
    PixelBox changed_{0, 0, width, height};
};

// The standard 16-colour palette as 0xRRGGBB, for hosts and image export.
inline constexpr std::array<std::uint32_t, 16> palette_rgb{
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

}  // namespace veludra
