// The screenshot: an indexed image as a PNG with an 8-bit palette of 16
// colours, each pixel its palette index; by default the surface as it is,
// 640 x 480 in the standard colours.
#pragma once

#include <filesystem>
#include <vector>

#include "files/indexed_image.h"
#include "screen/surface.h"

namespace veludra {

// The whole PNG file in memory. Throws HostError if libpng fails (which only
// running out of memory can cause).
std::vector<unsigned char> encode_png(const IndexedImage& image, const Palette& palette);
// The surface rendered in the style (see indexed_image.h), with its palette.
std::vector<unsigned char> encode_png(const Surface& surface, const ImageStyle& style = {});

// Encodes the surface and writes it whole or not at all (see output_files.h).
void write_png(const std::filesystem::path& target, const Surface& surface);

}  // namespace veludra
