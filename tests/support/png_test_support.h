// Reads a PNG back with libpng, for the tests of the screenshot and of the
// images it is made from; and the surface those tests draw on.
#pragma once

#include <png.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "screen/surface.h"

namespace veludra::testing {

// Distinct colours in the four corners and next to them, so that a swapped
// axis, a flipped image or a row off by one shows; every index once in a row.
inline Surface asymmetric_surface() {
    Surface surface;
    surface.set(0, 0, 1);
    surface.set(1, 0, 2);
    surface.set(0, 1, 3);
    surface.set(639, 0, 4);
    surface.set(639, 1, 5);
    surface.set(0, 479, 6);
    surface.set(1, 479, 7);
    surface.set(639, 479, 15);
    surface.set(638, 478, 14);
    for (int i = 0; i < 16; ++i) surface.set(100 + i, 200, Colour(i));
    for (int y = 300; y < 310; ++y) surface.set(320, y, 12);
    return surface;
}


struct DecodedPng {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bit_depth = 0;
    int colour_type = 0;
    std::vector<std::uint32_t> palette;  // 0xRRGGBB
    bool has_transparency = false;
    std::vector<std::uint8_t> pixels;  // one byte per pixel, row after row
};

namespace detail {

struct MemoryReader {
    const unsigned char* data;
    std::size_t size;
    std::size_t offset;
};

inline void read_from_memory(png_structp png, png_bytep out, png_size_t length) {
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (reader->size - reader->offset < length) png_error(png, "truncated");
    std::memcpy(out, reader->data + reader->offset, length);
    reader->offset += length;
}

// Only plain locals between setjmp and the jump.
inline bool decode_into(png_structp png, png_infop info, MemoryReader* reader, DecodedPng* out) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, reader, read_from_memory);
    png_read_info(png, info);
    png_get_IHDR(png, info, &out->width, &out->height, &out->bit_depth, &out->colour_type,
                 nullptr, nullptr, nullptr);
    png_colorp palette = nullptr;
    int entries = 0;
    if (png_get_PLTE(png, info, &palette, &entries) & PNG_INFO_PLTE) {
        for (int i = 0; i < entries; ++i) {
            out->palette.push_back(std::uint32_t(palette[i].red) << 16 |
                                   std::uint32_t(palette[i].green) << 8 | palette[i].blue);
        }
    }
    out->has_transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (out->bit_depth != 8 || out->width == 0 || out->width > 10000 || out->height > 10000) {
        return true;
    }
    const std::size_t row_bytes = png_get_rowbytes(png, info);
    out->pixels.resize(row_bytes * out->height);
    for (png_uint_32 y = 0; y < out->height; ++y) png_read_row(png, &out->pixels[y * row_bytes], nullptr);
    png_read_end(png, nullptr);
    return true;
}

}  // namespace detail

inline std::optional<DecodedPng> decode_png(const std::vector<unsigned char>& bytes) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    detail::MemoryReader reader{bytes.data(), bytes.size(), 0};
    DecodedPng decoded;
    const bool ok = info && detail::decode_into(png, info, &reader, &decoded);
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok) return std::nullopt;
    return decoded;
}

}  // namespace veludra::testing
