// The PNG files the program writes, their bytes handed to a sink as libpng
// makes them. The screenshot: an indexed image as a PNG with an 8-bit
// palette of 16 colours, each pixel its palette index; by default the
// surface as it is, 640 x 480 in the standard colours. The icons: 8-bit
// truecolour with alpha (RGBA).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "formats/byte_sink.h"
#include "formats/indexed_image.h"
#include "screen/surface.h"

namespace veludra {

// Writes the whole PNG file to the sink. Throws what the sink throws, or
// HostError if libpng fails (which only running out of memory can cause).
void encode_png(const IndexedImage& image, const PaletteRgb& palette, const ByteSink& sink);
// The surface rendered in the style (see indexed_image.h), with its palette.
void encode_png(const Surface& surface, const ImageStyle& style, const ByteSink& sink);

// The same file collected in memory.
std::vector<unsigned char> encode_png(const Surface& surface, const ImageStyle& style = {});

// An RGBA PNG of width x height pixels given as 0xAARRGGBB words, row by row
// from the top, libpng's default filters and compression. Throws
// std::invalid_argument if pixels does not hold width x height words, else
// as encode_png.
void encode_argb_png(int width, int height, std::span<const std::uint32_t> pixels, const ByteSink& sink);

}  // namespace veludra
