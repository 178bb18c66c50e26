/*
 * Checks that the pixel format derived from an SDL format packs colours into the same pixel values
 * as SDL itself. Each case allocates one SDL format, converts it with pixel_format_of, and
 * compares the two mappings over the palette and then over a sweep of blended colours.
 */
#include "hosts/window/surface_target.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "support/test_names.h"

namespace veludra {
namespace {

struct FormatCase {
    const char* name;
    Uint32 sdl_format;
};

class SdlFormats : public ::testing::TestWithParam<FormatCase> {};

// The scaler writes what SDL_MapRGB would have: the palette's colours and
// the blends between them, which take every value of a channel.
TEST_P(SdlFormats, MapColoursAsSdlMapRgbDoes) {
    // The deleter frees the format on every way out, the fatal check below included.
    const std::unique_ptr<SDL_PixelFormat, decltype(&SDL_FreeFormat)> format(SDL_AllocFormat(GetParam().sdl_format),
                                                                             &SDL_FreeFormat);
    ASSERT_NE(format, nullptr) << SDL_GetError();
    const PixelFormat ours = pixel_format_of(*format);
    EXPECT_EQ(ours.bytes_per_pixel, format->BytesPerPixel);
    for (const std::uint32_t rgb : palette_rgb) {
        EXPECT_EQ(ours.map(rgb), SDL_MapRGB(format.get(), Uint8(rgb >> 16), Uint8(rgb >> 8), Uint8(rgb))) << std::hex
                                                                                                            << rgb;
    }
    // Red rises while green falls, and blue steps by 7 modulo 256; 7 is odd, so blue too takes
    // each value once. Level 100 gives red 100, green 155 and blue 700 & 255 = 188.
    for (std::uint32_t level = 0; level < 256; ++level) {
        const std::uint32_t rgb = level << 16 | (255 - level) << 8 | (level * 7 & 255);
        EXPECT_EQ(ours.map(rgb), SDL_MapRGB(format.get(), Uint8(rgb >> 16), Uint8(rgb >> 8), Uint8(rgb))) << std::hex
                                                                                                            << rgb;
    }
}

// The formats take four, three and two bytes a pixel: RGB888 pads to four where RGB24 packs three.
// Where there is an alpha channel, SDL_MapRGB fills it as opaque, so the mapping must do so too.
INSTANTIATE_TEST_SUITE_P(
    Surfaces, SdlFormats,
    ::testing::Values(FormatCase{"RGB888", SDL_PIXELFORMAT_RGB888}, FormatCase{"BGR888", SDL_PIXELFORMAT_BGR888},
                      FormatCase{"ARGB8888", SDL_PIXELFORMAT_ARGB8888}, FormatCase{"RGBA8888", SDL_PIXELFORMAT_RGBA8888},
                      FormatCase{"ABGR8888", SDL_PIXELFORMAT_ABGR8888}, FormatCase{"RGB24", SDL_PIXELFORMAT_RGB24},
                      FormatCase{"BGR24", SDL_PIXELFORMAT_BGR24}, FormatCase{"RGB565", SDL_PIXELFORMAT_RGB565},
                      FormatCase{"RGB555", SDL_PIXELFORMAT_RGB555}, FormatCase{"ARGB1555", SDL_PIXELFORMAT_ARGB1555}),
    testing::CaseName{});

}  // namespace
}  // namespace veludra
