// A PNG read back as 0xAARRGGBB pixels: the window's icon, as installed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace veludra {

// The pixels of the PNG file at path, row by row from the top, whatever its
// colour type (libpng converts it), if it is size_px x size_px; nothing if
// the file is missing, unreadable, not a PNG or of another size.
std::optional<std::vector<std::uint32_t>> read_argb_png(const std::filesystem::path& path, int size_px);

}  // namespace veludra
