// The program's icon, drawn by the program itself so that the window, the
// installed PNG icons and the scalable one all come from one geometry.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace veludra {

inline constexpr int icon_min_size_px = 16;
inline constexpr int icon_max_size_px = 512;

// The program's icon at size_px x size_px (16..512): a triangle with its centroid, drawn in the
// 16 standard colours (palette_rgb in screen/surface.h) on a transparent background. Pixels are
// 0xAARRGGBB, row by row from the top.
// Every pixel is either 0 (transparent) or an opaque palette colour: no blending, so the
// small sizes stay crisp. Throws std::invalid_argument for a size outside 16..512.
std::vector<std::uint32_t> draw_icon(int size_px);

// The same icon as a scalable SVG document (a 256 x 256 view box), ending in a newline.
std::string icon_svg();

// Where an install puts the PNG icon of size_px x size_px for a program at
// program_path, in the folder program_dir below its prefix
// (<prefix>/libexec/veludra/veludra): the freedesktop hicolor theme of the
// same prefix, <prefix>/share/icons/hicolor/<n>x<n>/apps/<app_id>.png.
std::filesystem::path installed_icon_path(const std::filesystem::path& program_path,
                                          const std::filesystem::path& program_dir, std::string_view app_id,
                                          int size_px);

}  // namespace veludra
