/*
 * Encodes one surface as a PNG and checks it three ways: libpng decodes it to the same pixels, a
 * second encoding gives the same bytes, and the written file holds those bytes. The file test
 * compares with encode_png alone, so it relies on the round trip to show that they make the right
 * picture.
 */
#include "files/png_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/png_test_support.h"
#include "support/standard_palette.h"
#include "support/temp_folder.h"

namespace veludra {
namespace {

using testing::asymmetric_surface;
using testing::decode_png;
using testing::standard_palette;



TEST(PngWriter, RoundTripKeepsFormatPaletteAndEveryPixel) {
    const Surface surface = asymmetric_surface();
    const auto decoded = decode_png(encode_png(surface));
    ASSERT_TRUE(decoded.has_value()) << "libpng could not read the encoded image";
    EXPECT_EQ(decoded->width, 640u);
    EXPECT_EQ(decoded->height, 480u);
    EXPECT_EQ(decoded->bit_depth, 8);
    EXPECT_EQ(decoded->colour_type, PNG_COLOR_TYPE_PALETTE);
    EXPECT_EQ(decoded->palette, standard_palette);
    EXPECT_FALSE(decoded->has_transparency);
    // The loop indexes without a bounds check, up to 479 * 640 + 639 = 307199, so a wrong size
    // must stop the test here.
    ASSERT_EQ(decoded->pixels.size(), std::size_t(640 * 480));
    int mismatches = 0;
    for (int y = 0; y < Surface::height; ++y) {
        for (int x = 0; x < Surface::width; ++x) {
            // Every wrong pixel is counted, but from the sixth on none is reported singly.
            if (decoded->pixels[std::size_t(y) * 640 + std::size_t(x)] != surface.at(x, y) &&
                ++mismatches <= 5) {
                ADD_FAILURE() << "pixel " << x << ", " << y;
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(PngWriter, EncodingIsTheSameEveryTime) {
    const Surface surface = asymmetric_surface();
    EXPECT_EQ(encode_png(surface), encode_png(surface));
}

TEST(PngWriter, WritesTheEncodedBytesToTheFile) {
    const testing::TempFolder folder;
    const Surface surface = asymmetric_surface();
    write_png(folder / "shot.png", surface);
    std::ifstream file(folder / "shot.png", std::ios::binary);
    const std::vector<unsigned char> written{std::istreambuf_iterator<char>(file), {}};
    EXPECT_EQ(written, encode_png(surface));
    // A second file left beside the image would fail here.
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"shot.png"});
}

}  // namespace
}  // namespace veludra
