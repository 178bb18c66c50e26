// The icon: a dark-blue rounded square, on it a scalene triangle in yellow
// with its three medians in light cyan, and the centroid, where they meet, as
// a light-red dot. One geometry, in pixels of the icon's size, feeds both the
// raster and the SVG.
//
// The raster is drawn without blending: a pixel takes a shape's colour when
// its centre lies inside the shape, shapes painted in order (square, medians,
// sides, dot). A stroke of half-width h covers the pixel centres within h of
// its segment (see stroke_distance for the thinnest), so even a one-pixel line
// at 16 px has no gaps.
#include "hosts/interactive/icon.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "screen/surface.h"

namespace veludra {
namespace {

constexpr Colour background_colour = 1;  // blue
constexpr Colour median_colour = 11;     // light cyan
constexpr Colour side_colour = 14;       // yellow
constexpr Colour centroid_colour = 12;   // light red

struct IconPoint {
    double x;
    double y;
};

struct IconGeometry {
    double square_left;  // the square spans [left, size - left] on both axes
    double square_right;
    double corner_radius;
    std::array<IconPoint, 3> vertices;
    IconPoint centroid;
    double side_half_width;
    double median_half_width;
    double dot_radius;
};

IconPoint midpoint(IconPoint a, IconPoint b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

// Proportions chosen on a 16-pixel grid so that the smallest icon puts its
// vertices and the centroid near pixel centres; larger sizes scale them.
IconGeometry icon_geometry(int size_px) {
    const double size = size_px;
    IconGeometry geometry{};
    geometry.square_left = std::floor(size / 32);
    geometry.square_right = size - geometry.square_left;
    geometry.corner_radius = size * 3 / 16;
    geometry.vertices = {IconPoint{size * 0.42, size * 0.17}, IconPoint{size * 0.14, size * 0.81},
                         IconPoint{size * 0.86, size * 0.81}};
    const auto& [a, b, c] = geometry.vertices;
    geometry.centroid = {(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3};
    geometry.side_half_width = std::max(0.5, size / 40);
    geometry.median_half_width = std::max(0.5, size / 110);
    geometry.dot_radius = std::max(1.25, size / 13);
    return geometry;
}

// How far p lies from the segment ab, for a stroke of the given half-width.
// A thin stroke (half-width 0.5) is measured along the minor axis, as
// Bresenham steps: one pixel per column of a shallow segment, one per row of
// a steep one, never a doubled stair. A wider stroke is measured square to
// the segment, so its width does not depend on its slope.
double stroke_distance(IconPoint p, IconPoint a, IconPoint b, double half_width) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double length_squared = dx * dx + dy * dy;
    double t = length_squared > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length_squared : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double distance = std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
    if (half_width > 0.5 || length_squared == 0) return distance;
    return distance * std::sqrt(length_squared) / std::max(std::abs(dx), std::abs(dy));
}

bool in_rounded_square(IconPoint p, const IconGeometry& geometry) {
    const double inner_left = geometry.square_left + geometry.corner_radius;
    const double inner_right = geometry.square_right - geometry.corner_radius;
    if (p.x < geometry.square_left || p.x > geometry.square_right ||
        p.y < geometry.square_left || p.y > geometry.square_right) {
        return false;
    }
    const double dx = std::max({inner_left - p.x, 0.0, p.x - inner_right});
    const double dy = std::max({inner_left - p.y, 0.0, p.y - inner_right});
    return dx * dx + dy * dy <= geometry.corner_radius * geometry.corner_radius;
}

std::uint32_t opaque(Colour colour) { return 0xFF000000u | palette_rgb[colour]; }

}  // namespace

std::vector<std::uint32_t> draw_icon(int size_px) {
    if (size_px < icon_min_size_px || size_px > icon_max_size_px) {
        throw std::invalid_argument("icon size " + std::to_string(size_px) + " is outside " +
                                    std::to_string(icon_min_size_px) + ".." +
                                    std::to_string(icon_max_size_px));
    }
    const IconGeometry geometry = icon_geometry(size_px);
    const auto& [a, b, c] = geometry.vertices;
    const std::array<std::array<IconPoint, 2>, 3> sides{{{a, b}, {b, c}, {c, a}}};
    const std::array<std::array<IconPoint, 2>, 3> medians{
        {{a, midpoint(b, c)}, {b, midpoint(c, a)}, {c, midpoint(a, b)}}};

    const auto near_any = [](IconPoint p, const auto& segments, double half_width) {
        return std::any_of(segments.begin(), segments.end(), [&](const auto& segment) {
            return stroke_distance(p, segment[0], segment[1], half_width) <= half_width;
        });
    };

    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size_px) * size_px, 0);
    for (int y = 0; y < size_px; ++y) {
        for (int x = 0; x < size_px; ++x) {
            const IconPoint centre{x + 0.5, y + 0.5};
            std::uint32_t& pixel = pixels[static_cast<std::size_t>(y) * size_px + x];
            if (in_rounded_square(centre, geometry)) pixel = opaque(background_colour);
            if (near_any(centre, medians, geometry.median_half_width)) pixel = opaque(median_colour);
            if (near_any(centre, sides, geometry.side_half_width)) pixel = opaque(side_colour);
            if (std::hypot(centre.x - geometry.centroid.x, centre.y - geometry.centroid.y) <=
                geometry.dot_radius) {
                pixel = opaque(centroid_colour);
            }
        }
    }
    return pixels;
}

std::string icon_svg() {
    constexpr int view_px = 256;
    const IconGeometry geometry = icon_geometry(view_px);
    const auto& [a, b, c] = geometry.vertices;

    std::string svg;
    char line[256];
    const auto append = [&](const char* format, auto... values) {
        std::snprintf(line, sizeof line, format, values...);
        svg += line;
    };
    const auto colour = [](Colour index) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "#%06X", static_cast<unsigned>(palette_rgb[index]));
        return std::string(hex);
    };
    const auto segment = [&](IconPoint from, IconPoint to) {
        append("    <line x1=\"%g\" y1=\"%g\" x2=\"%g\" y2=\"%g\"/>\n", from.x, from.y, to.x, to.y);
    };

    append("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" viewBox=\"0 0 %d %d\">\n",
           view_px, view_px, view_px, view_px);
    const double square_size = geometry.square_right - geometry.square_left;
    append("  <rect x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\" rx=\"%g\" fill=\"%s\"/>\n",
           geometry.square_left, geometry.square_left, square_size, square_size,
           geometry.corner_radius, colour(background_colour).c_str());
    append("  <g stroke=\"%s\" stroke-width=\"%g\" stroke-linecap=\"round\">\n",
           colour(median_colour).c_str(), 2 * geometry.median_half_width);
    segment(a, midpoint(b, c));
    segment(b, midpoint(c, a));
    segment(c, midpoint(a, b));
    svg += "  </g>\n";
    append("  <polygon points=\"%g,%g %g,%g %g,%g\" fill=\"none\" stroke=\"%s\" stroke-width=\"%g\" "
           "stroke-linejoin=\"round\"/>\n",
           a.x, a.y, b.x, b.y, c.x, c.y, colour(side_colour).c_str(), 2 * geometry.side_half_width);
    append("  <circle cx=\"%g\" cy=\"%g\" r=\"%g\" fill=\"%s\"/>\n", geometry.centroid.x,
           geometry.centroid.y, geometry.dot_radius, colour(centroid_colour).c_str());
    svg += "</svg>\n";
    return svg;
}

std::filesystem::path installed_icon_path(const std::filesystem::path& program_path,
                                          const std::filesystem::path& program_dir, std::string_view app_id,
                                          int size_px) {
    const std::string size_name = std::to_string(size_px) + "x" + std::to_string(size_px);
    std::filesystem::path prefix = program_path.parent_path();
    for (const auto& folder : program_dir) {
        if (!folder.empty()) prefix = prefix.parent_path();
    }
    return prefix / "share/icons/hicolor" / size_name / "apps" / (std::string(app_id) + ".png");
}

}  // namespace veludra
