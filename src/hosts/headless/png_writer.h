// The screenshot: the surface as a 640 x 480 PNG with an 8-bit palette of the
// 16 standard colours, each pixel its palette index.
#pragma once

#include <filesystem>
#include <vector>

#include "screen/surface.h"

namespace veludra {

// The whole PNG file in memory. Throws HostError if libpng fails (which only
// running out of memory can cause).
std::vector<unsigned char> encode_png(const Surface& surface);

// Encodes the surface and writes it whole or not at all (see output_files.h).
void write_png(const std::filesystem::path& target, const Surface& surface);

}  // namespace veludra
