// The raster that everything is drawn on: 640 x 480 palette indices, nothing
// more. Drawing rules, clipping and state live in the primitives and in Screen.
#pragma once

#include <array>
#include <cstdint>

namespace veludra {

using Colour = std::uint8_t;  // palette index 0..15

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
        if (contains(x_px, y_px)) pixels_[index(x_px, y_px)] = colour;
    }

    // Unchecked access for primitives that have already clipped.
    Colour* row(int y_px) { return &pixels_[index(0, y_px)]; }
    const Colour* row(int y_px) const { return &pixels_[index(0, y_px)]; }

    void fill(Colour colour) { pixels_.fill(colour); }
    const std::array<Colour, width * height>& pixels() const { return pixels_; }

    friend bool operator==(const Surface&, const Surface&) = default;

private:
    static constexpr int index(int x_px, int y_px) { return y_px * width + x_px; }

    std::array<Colour, width * height> pixels_{};
};

// The standard 16-colour palette as 0xRRGGBB, for hosts and image export.
inline constexpr std::array<std::uint32_t, 16> palette_rgb{
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

}  // namespace veludra
