/*
 * Checks that read_argb_png gives back, as ARGB words, the pixels of a PNG file of the size asked
 * for, and an empty optional for a file it can't use. The encoders write through a sink into
 * memory, make_file puts those bytes in the fixture's folder, and the reader opens the result by
 * path. The expected words come from the encoder's input, so an error in either the writer or the
 * reader can fail a test.
 */
#include "formats/png_reader.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "formats/png_writer.h"
#include "hosts/interactive/icon.h"
#include "support/temp_folder.h"

namespace veludra {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// Appends each piece the encoder hands over, so the result is the whole PNG however many pieces it
// came in.
std::vector<char> encoded(const std::function<void(const ByteSink&)>& encode) {
    std::vector<char> bytes;
    encode([&bytes](std::span<const std::byte> data) {
        const auto* first = reinterpret_cast<const char*>(data.data());
        bytes.insert(bytes.end(), first, first + data.size());
    });
    return bytes;
}

void make_file(const fs::path& path, const std::vector<char>& bytes) {
    // The temporary stream closes at the end of this statement, so the bytes are flushed before a
    // test reads the file. Binary mode keeps newline bytes from being translated.
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

std::vector<char> argb_png(int size_px, const std::vector<std::uint32_t>& pixels) {
    return encoded([&](const ByteSink& sink) { encode_argb_png(size_px, size_px, pixels, sink); });
}

class PngReaderTest : public ::testing::Test {
protected:
    TempFolder folder;
};

// The installed icons are what the window shows: each size read back is
// the icon drawn at that size, word for word.
TEST_F(PngReaderTest, IconWrittenAsRgbaIsReadBackAsTheSameWords) {
    for (const int size_px : {16, 64, 256}) {
        const std::vector<std::uint32_t> icon = draw_icon(size_px);
        make_file(folder / "icon.png", argb_png(size_px, icon));
        const auto read = read_argb_png(folder / "icon.png", size_px);
        ASSERT_TRUE(read.has_value()) << size_px;
        EXPECT_EQ(*read, icon) << size_px;
    }
}

// Every channel distinct and every pixel different: a swapped byte order or
// a transposed image shows.
TEST_F(PngReaderTest, OpaqueAndTransparentPixelsKeepEveryChannel) {
    std::vector<std::uint32_t> pixels;
    // Pixels 0, 5, 10 and 15 are fully transparent. The factor's bytes times at most 14 stay below
    // 256, so no channel carries into the next: pixel 14 is 0xFFD29A62.
    for (std::uint32_t i = 0; i < 16; ++i) pixels.push_back(i % 5 == 0 ? 0u : 0xFF000000u | (i * 0x0F0B07u));
    make_file(folder / "small.png", argb_png(4, pixels));
    EXPECT_EQ(read_argb_png(folder / "small.png", 4), pixels);
}

// A palette PNG (the screenshot's kind) comes back in its colours, opaque.
TEST_F(PngReaderTest, PaletteImageIsConvertedToItsColours) {
    IndexedImage image{16, 16, {}};
    // Column xor row, so each row holds all 16 colours in another order: i = 35 is column 3, row
    // 2, colour 1.
    for (int i = 0; i < 256; ++i) image.pixels.push_back(std::uint8_t(i % 16 ^ i / 16));
    const PaletteRgb& palette = palette_rgb_of(RoomPalette::standard);
    make_file(folder / "shot.png", encoded([&](const ByteSink& sink) { encode_png(image, palette, sink); }));
    const auto read = read_argb_png(folder / "shot.png", 16);
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->size(), image.pixels.size());
    for (std::size_t i = 0; i < read->size(); ++i) {
        ASSERT_EQ((*read)[i], 0xFF000000u | palette[image.pixels[i]]) << i;
    }
}

TEST_F(PngReaderTest, FileThatIsNotTheIconAtThatSizeGivesNothing) {
    const std::vector<char> icon = argb_png(32, draw_icon(32));
    make_file(folder / "icon-32.png", icon);
    make_file(folder / "half.png", std::vector<char>(icon.begin(), icon.begin() + std::ptrdiff_t(icon.size() / 2)));
    const std::string text = "not a PNG at all\n";
    make_file(folder / "text.png", std::vector<char>(text.begin(), text.end()));
    make_file(folder / "empty.png", {});
    fs::create_directory(folder / "folder.png");
    struct Case {
        std::string name;
        int size_px;
    };
    // The reader must not scale, so a good icon is refused at other sizes. Nothing creates
    // missing.png.
    const Case cases[] = {
        {"icon-32.png", 64}, {"icon-32.png", 16}, {"icon-32.png", 0}, {"half.png", 32},
        {"text.png", 32},    {"empty.png", 32},   {"folder.png", 32}, {"missing.png", 32},
    };
    for (const Case& refused : cases) {
        EXPECT_FALSE(read_argb_png(folder / refused.name, refused.size_px).has_value())
            << refused.name << " at " << refused.size_px;
    }
    // Shows that the size caused the refusals above, not a bad file.
    EXPECT_TRUE(read_argb_png(folder / "icon-32.png", 32).has_value());
}

}  // namespace
}  // namespace veludra
