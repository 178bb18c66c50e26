// The icon is judged by what it shows: only palette colours or transparency,
// a closed yellow triangle, the light-red dot at the centroid of its three
// corners, transparent corners of the rounded square, at every size from 16
// to 512; and the SVG puts its dot at the centroid of its polygon too. And
// where an install puts the icon the window reads back.
#include "hosts/interactive/icon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "screen/surface.h"

namespace veludra {
namespace {

constexpr std::uint32_t opaque(int palette_index) { return 0xFF000000u | palette_rgb[palette_index]; }
constexpr std::uint32_t yellow = opaque(14);
constexpr std::uint32_t light_red = opaque(12);
constexpr std::uint32_t light_cyan = opaque(11);
constexpr std::uint32_t blue = opaque(1);

struct Icon {
    int size_px;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * size_px + x]; }
};

struct Centre {
    double x = 0;
    double y = 0;
};

Centre mean_of(const Icon& icon, std::uint32_t colour) {
    Centre sum;
    int count = 0;
    for (int y = 0; y < icon.size_px; ++y) {
        for (int x = 0; x < icon.size_px; ++x) {
            if (icon.at(x, y) != colour) continue;
            sum.x += x + 0.5;
            sum.y += y + 0.5;
            ++count;
        }
    }
    return count ? Centre{sum.x / count, sum.y / count} : Centre{-1, -1};
}

class IconAtSize : public testing::TestWithParam<int> {
protected:
    Icon icon{GetParam(), draw_icon(GetParam())};
};

TEST_P(IconAtSize, IsSquareAndMadeOfPaletteColoursOrTransparency) {
    ASSERT_EQ(icon.pixels.size(), static_cast<std::size_t>(icon.size_px) * icon.size_px);
    for (const std::uint32_t pixel : icon.pixels) {
        if (pixel == 0) continue;
        const bool in_palette = std::any_of(palette_rgb.begin(), palette_rgb.end(), [&](std::uint32_t rgb) {
            return pixel == (0xFF000000u | rgb);
        });
        ASSERT_TRUE(in_palette) << std::hex << pixel;
    }
}

TEST_P(IconAtSize, ShowsEveryPartOnTheBlueSquare) {
    const auto count = [&](std::uint32_t colour) {
        return std::count(icon.pixels.begin(), icon.pixels.end(), colour);
    };
    EXPECT_GT(count(blue), 0);
    EXPECT_GT(count(yellow), 0);
    EXPECT_GT(count(light_cyan), 0) << "the medians";
    EXPECT_GT(count(light_red), 0) << "the centroid";
}

TEST_P(IconAtSize, CornersAreTransparent) {
    const int last = icon.size_px - 1;
    EXPECT_EQ(icon.at(0, 0), 0u);
    EXPECT_EQ(icon.at(last, 0), 0u);
    EXPECT_EQ(icon.at(0, last), 0u);
    EXPECT_EQ(icon.at(last, last), 0u);
}

// A fill from the dot that may not cross yellow stays inside: the triangle's
// outline has no gap, even one pixel wide at 16 px.
TEST_P(IconAtSize, TriangleIsClosedAroundTheDot) {
    const Centre dot = mean_of(icon, light_red);
    const int n = icon.size_px;
    std::vector<bool> seen(icon.pixels.size(), false);
    std::vector<std::pair<int, int>> stack{{static_cast<int>(dot.x), static_cast<int>(dot.y)}};
    while (!stack.empty()) {
        const auto [x, y] = stack.back();
        stack.pop_back();
        ASSERT_TRUE(x > 0 && y > 0 && x < n - 1 && y < n - 1) << "the fill reached the edge at " << x << "," << y;
        const std::size_t index = static_cast<std::size_t>(y) * n + x;
        if (seen[index] || icon.pixels[index] == yellow) continue;
        seen[index] = true;
        // Steps to the four neighbours only: a one-pixel line is a staircase
        // whose pixels touch at their corners, closed to the eye.
        stack.emplace_back(x + 1, y);
        stack.emplace_back(x - 1, y);
        stack.emplace_back(x, y + 1);
        stack.emplace_back(x, y - 1);
    }
}

// The corners of the yellow triangle are its topmost pixel and the leftmost
// and rightmost of its lowest row; the dot's middle lies at their mean, within
// the strokes' widths.
TEST_P(IconAtSize, DotIsAtTheCentroidOfTheTriangle) {
    const int n = icon.size_px;
    int top_y = n, bottom_y = -1;
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            if (icon.at(x, y) != yellow) continue;
            top_y = std::min(top_y, y);
            bottom_y = std::max(bottom_y, y);
        }
    }
    ASSERT_LT(top_y, bottom_y);
    Centre apex{0, top_y + 0.5};
    int apex_count = 0;
    for (int x = 0; x < n; ++x) {
        if (icon.at(x, top_y) == yellow) {
            apex.x += x + 0.5;
            ++apex_count;
        }
    }
    apex.x /= apex_count;
    int left_x = n, right_x = -1;
    for (int x = 0; x < n; ++x) {
        if (icon.at(x, bottom_y) != yellow) continue;
        left_x = std::min(left_x, x);
        right_x = std::max(right_x, x);
    }
    const Centre corners_mean{(apex.x + left_x + 0.5 + right_x + 0.5) / 3,
                              (apex.y + 2 * (bottom_y + 0.5)) / 3};
    const Centre dot = mean_of(icon, light_red);
    const double tolerance_px = std::max(1.0, n / 40.0);
    EXPECT_NEAR(dot.x, corners_mean.x, tolerance_px);
    EXPECT_NEAR(dot.y, corners_mean.y, tolerance_px);
}

INSTANTIATE_TEST_SUITE_P(Sizes, IconAtSize, testing::Values(16, 17, 24, 32, 48, 64, 100, 128, 256, 512),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "px";
                         });

TEST(Icon, SizesOutsideItsRangeAreRefused) {
    for (const int size_px : {-1, 0, 15, 513, 4096}) {
        EXPECT_THROW(draw_icon(size_px), std::invalid_argument) << size_px;
    }
}

TEST(Icon, SvgPutsTheDotAtTheCentroidOfItsTriangle) {
    const std::string svg = icon_svg();
    EXPECT_EQ(svg.rfind("<svg ", 0), 0u);
    EXPECT_TRUE(svg.ends_with("</svg>\n"));

    std::smatch polygon;
    ASSERT_TRUE(std::regex_search(svg, polygon, std::regex(R"re(<polygon points="([-0-9.]+),([-0-9.]+) ([-0-9.]+),([-0-9.]+) ([-0-9.]+),([-0-9.]+)")re")));
    std::smatch circle;
    ASSERT_TRUE(std::regex_search(svg, circle, std::regex(R"re(<circle cx="([-0-9.]+)" cy="([-0-9.]+)")re")));
    const auto number = [](const std::ssub_match& match) { return std::stod(match.str()); };
    const double centroid_x = (number(polygon[1]) + number(polygon[3]) + number(polygon[5])) / 3;
    const double centroid_y = (number(polygon[2]) + number(polygon[4]) + number(polygon[6])) / 3;
    // The SVG writes six significant digits.
    EXPECT_NEAR(number(circle[1]), centroid_x, 1e-3);
    EXPECT_NEAR(number(circle[2]), centroid_y, 1e-3);
}

// The window finds the installed icon through the program's own path, in
// whichever prefix it was installed, and whatever the program's folder below
// it.
TEST(Icon, InstalledIconLiesInTheHicolorThemeOfTheProgramsPrefix) {
    struct Case {
        std::string program;
        std::string program_dir;
        int size_px;
        std::string icon;
    };
    const Case cases[] = {
        {"/usr/libexec/veludra/veludra", "libexec/veludra", 64, "/usr/share/icons/hicolor/64x64/apps/io.example.App.png"},
        {"/usr/local/libexec/veludra/veludra", "libexec/veludra", 64,
         "/usr/local/share/icons/hicolor/64x64/apps/io.example.App.png"},
        {"/tmp/staged/opt/lib64/x/veludra", "lib64/x/", 16,
         "/tmp/staged/opt/share/icons/hicolor/16x16/apps/io.example.App.png"},
        {"/opt/bin/veludra", "bin", 32, "/opt/share/icons/hicolor/32x32/apps/io.example.App.png"},
        {"/libexec/veludra/veludra", "libexec/veludra", 256, "/share/icons/hicolor/256x256/apps/io.example.App.png"},
    };
    for (const Case& installed : cases) {
        EXPECT_EQ(installed_icon_path(installed.program, installed.program_dir, "io.example.App", installed.size_px)
                      .string(),
                  installed.icon)
            << installed.program;
    }
}

}  // namespace
}  // namespace veludra
