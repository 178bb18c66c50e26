/*
 * Encodes screens and ARGB images as PNG and checks the outcome by decoding the bytes with the
 * test support's decoder. The encoders deliver their output to a ByteSink, which here either
 * collects the pieces or throws. Together the tests cover the pixels and format of the file, the
 * equality of the streamed and the returned bytes, the way a sink's exception travels, and the
 * refusal of sizes that don't fit the data.
 */
#include "formats/png_writer.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "screen/host.h"
#include "support/png_test_support.h"
#include "support/standard_palette.h"

namespace veludra {
namespace {

using testing::asymmetric_surface;
using testing::decode_png;
using testing::standard_palette;

// A sink that keeps what it is given, and how many pieces.
struct CollectingSink {
    std::vector<unsigned char> bytes;
    int calls = 0;
    // The returned function holds a pointer to this object, which must therefore stay alive and in
    // place while an encoder uses it.
    ByteSink sink() {
        return [this](std::span<const std::byte> data) {
            const auto* first = reinterpret_cast<const unsigned char*>(data.data());
            bytes.insert(bytes.end(), first, first + data.size());
            ++calls;
        };
    }
};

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
    // Stops the test here if the size is off, since the loop below indexes pixels without a check.
    ASSERT_EQ(decoded->pixels.size(), std::size_t(640 * 480));
    int mismatches = 0;
    for (int y = 0; y < Surface::height; ++y) {
        for (int x = 0; x < Surface::width; ++x) {
            // The count goes up only when the pixels differ, and it goes on past five. A badly
            // wrong image thus prints five positions rather than 307,200.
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

TEST(PngWriter, SinkReceivesTheWholeFileInOrder) {
    const Surface surface = asymmetric_surface();
    // The default style and a doubled one on the paper palette, whose width must come out as 640 *
    // 2 = 1280.
    for (const ImageStyle style : {ImageStyle{}, ImageStyle{2, RoomPalette::paper}}) {
        CollectingSink out;
        encode_png(surface, style, out.sink());
        EXPECT_EQ(out.bytes, encode_png(surface, style)) << style.scale;
        const auto decoded = decode_png(out.bytes);
        ASSERT_TRUE(decoded.has_value()) << style.scale;
        EXPECT_EQ(decoded->width, 640u * unsigned(style.scale));
    }
}

// A file that cannot take the bytes (a full disk) stops the encoder at once,
// and what the sink threw comes out of it unchanged.
TEST(PngWriter, SinkFailureComesOutOfTheEncoder) {
    const Surface surface = asymmetric_surface();
    // Exactly 16 * 16 words, so the size check passes and the encoder gets as far as calling the
    // sink.
    const std::vector<std::uint32_t> icon(16 * 16, 0xFF0000AAu);
    struct Case {
        const char* what;
        std::function<void(const ByteSink&)> encode;
    };
    const Case cases[] = {
        {"screenshot", [&](const ByteSink& sink) { encode_png(surface, {}, sink); }},
        {"RGBA", [&](const ByteSink& sink) { encode_argb_png(16, 16, icon, sink); }},
    };
    for (const Case& failing : cases) {
        int calls = 0;
        const ByteSink sink = [&calls](std::span<const std::byte>) {
            ++calls;
            throw HostError("cannot write \"shot.png\": No space left on device");
        };
        try {
            failing.encode(sink);
            // Reached only if the encoder returns normally, having swallowed the exception. An
            // exception of another type would pass the handler below and fail the test through
            // GoogleTest.
            ADD_FAILURE() << failing.what << ": the sink's failure was lost";
        } catch (const HostError& error) {
            EXPECT_EQ(std::string(error.what()), "cannot write \"shot.png\": No space left on device") << failing.what;
        }
        // One call means that the encoder did reach the sink and did not try it again after the
        // throw, not even to finish the file.
        EXPECT_EQ(calls, 1) << failing.what;
    }
}

// Distinct bytes in every channel, so that a swapped channel or a lost alpha
// shows; rows of different pixels, so that a transposed image shows.
TEST(PngWriter, ArgbWordsBecomeRgbaPixelsRowByRow) {
    // Alpha is the top byte of a word but the last byte of a pixel: 0x80FF0000 becomes FF 00 00
    // 80. Its red stays FF at about half alpha, so colours are not multiplied by alpha.
    const std::vector<std::uint32_t> argb{0xFF102030u, 0x00000000u, 0x80FF0000u,
                                          0x4000FF00u, 0x010000FFu, 0xFFFFFFFFu};
    CollectingSink out;
    encode_argb_png(3, 2, argb, out.sink());
    const auto decoded = decode_png(out.bytes);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->width, 3u);
    EXPECT_EQ(decoded->height, 2u);
    EXPECT_EQ(decoded->bit_depth, 8);
    EXPECT_EQ(decoded->colour_type, PNG_COLOR_TYPE_RGBA);
    const std::vector<std::uint8_t> rgba{0x10, 0x20, 0x30, 0xFF, 0, 0, 0, 0,    0xFF, 0, 0, 0x80,
                                         0,    0xFF, 0,    0x40, 0, 0, 0xFF, 1, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(decoded->pixels, rgba);
}

TEST(PngWriter, ArgbImageOfTheWrongSizeIsRefused) {
    struct Case {
        int width;
        int height;
        std::size_t words;
    };
    // One word too few and one too many, then sizes whose product does match the word count: 0 * 0
    // = 0, -1 * -1 = 1 and 0 * 4 = 0. Comparing the product alone would accept those three, so
    // each side has to be checked as well.
    for (const Case wrong : {Case{2, 2, 3}, Case{2, 2, 5}, Case{0, 0, 0}, Case{-1, -1, 1}, Case{0, 4, 0}}) {
        CollectingSink out;
        const std::vector<std::uint32_t> pixels(wrong.words, 0xFF000000u);
        EXPECT_THROW(encode_argb_png(wrong.width, wrong.height, pixels, out.sink()), std::invalid_argument)
            << wrong.width << " x " << wrong.height << ", " << wrong.words;
        // The refusal comes before the first byte, so a caller's destination gets no partial file.
        EXPECT_EQ(out.calls, 0);
    }
}

}  // namespace
}  // namespace veludra
