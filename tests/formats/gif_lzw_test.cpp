#include "formats/gif_lzw.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "support/gif_test_support.h"

namespace veludra {
namespace {

// A file of one image around the encoder's data, for giflib to read back:
// rows of 1000 pixels, or one row of fewer.
std::vector<unsigned char> one_image_gif(std::size_t pixels, const std::vector<std::uint8_t>& data) {
    const int width = int(std::min<std::size_t>(pixels, 1000));
    const int height = int(pixels / std::size_t(width));
    std::vector<unsigned char> file{'G', 'I', 'F', '8', '9', 'a'};
    const auto put_u16 = [&](int value) {
        file.push_back(std::uint8_t(value & 0xFF));
        file.push_back(std::uint8_t(value >> 8));
    };
    put_u16(width);
    put_u16(height);
    file.insert(file.end(), {0xB3, 0, 0});
    file.insert(file.end(), 16 * 3, 0);
    file.push_back(0x2C);
    put_u16(0);
    put_u16(0);
    put_u16(width);
    put_u16(height);
    file.push_back(0);
    file.insert(file.end(), data.begin(), data.end());
    file.push_back(0x3B);
    return file;
}

std::vector<std::uint8_t> pixels_of(const std::vector<PixelRun>& runs) {
    std::vector<std::uint8_t> pixels;
    for (const PixelRun& run : runs) pixels.insert(pixels.end(), run.length, run.pixel);
    return pixels;
}

// Runs of random values and lengths up to `longest`, seeded.
std::vector<PixelRun> random_runs(std::size_t pixels, int values, std::uint32_t longest, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<PixelRun> runs;
    for (std::size_t count = 0; count < pixels;) {
        const auto length = std::uint32_t(std::min<std::size_t>(1 + random() % longest, pixels - count));
        runs.push_back({length, std::uint8_t(random() % unsigned(values))});
        count += length;
    }
    return runs;
}

struct LzwCase {
    const char* name;
    std::vector<PixelRun> runs;
    int min_code_size;
};

// The encoder skips along runs of one value; these fill the table (and
// clear it) in the middle of runs, with runs of every length against the
// repeats already in the table, at each code size.
const std::vector<LzwCase>& lzw_cases() {
    static const std::vector<LzwCase> cases{
        {"one pixel", {{1, 3}}, 2},
        {"a run as long as a screen", {{300000, 1}}, 2},
        {"a long run, then short ones", {{200000, 0}, {1, 1}, {2, 0}, {3, 1}, {69994, 0}}, 2},
        {"short runs of four values", random_runs(300000, 4, 6, 1), 2},
        {"runs of up to 300 of eight values", random_runs(400000, 8, 300, 2), 3},
        {"runs of up to 40 of sixteen values", random_runs(300000, 16, 40, 3), 4},
        {"single pixels of sixteen values", random_runs(100000, 16, 1, 4), 4},
    };
    return cases;
}

TEST(GifLzw, EncodesWhatGiflibDecodesAsTheSamePixels) {
    GifLzw lzw;
    for (const LzwCase& lzw_case : lzw_cases()) {
        SCOPED_TRACE(lzw_case.name);
        const std::vector<std::uint8_t> pixels = pixels_of(lzw_case.runs);
        ASSERT_TRUE(pixels.size() < 1000 || pixels.size() % 1000 == 0);
        std::vector<std::uint8_t> data;
        lzw.encode(lzw_case.runs, lzw_case.min_code_size, data);
        const auto gif = testing::decode_gif(one_image_gif(pixels.size(), data));
        ASSERT_TRUE(gif.has_value()) << "giflib cannot read it";
        ASSERT_EQ(gif->frames.size(), 1u);
        EXPECT_EQ(gif->frames[0].pixels, pixels);
    }
}

// Runs that follow one of the same value, and empty ones, are the pixels
// they hold: the codes do not depend on how the runs are cut.
TEST(GifLzw, CodesDoNotDependOnHowTheRunsAreCut) {
    GifLzw lzw;
    const std::vector<PixelRun> whole = random_runs(200000, 8, 100, 5);
    std::vector<PixelRun> cut;
    for (const PixelRun& run : whole) {
        cut.push_back({run.length / 2, run.pixel});
        cut.push_back({0, 7});
        cut.push_back({run.length - run.length / 2, run.pixel});
    }
    std::vector<std::uint8_t> whole_codes, cut_codes;
    lzw.encode(whole, 3, whole_codes);
    lzw.encode(cut, 3, cut_codes);
    EXPECT_EQ(cut_codes, whole_codes);
    // And an encoder is left ready for the next image: the first again.
    std::vector<std::uint8_t> again;
    lzw.encode(whole, 3, again);
    EXPECT_EQ(again, whole_codes);
}

TEST(GifLzw, AppendRunsJoinsEqualNeighbours) {
    std::vector<PixelRun> runs{{2, 5}};
    const std::vector<std::uint8_t> pixels{5, 5, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 5};
    append_runs(pixels, runs);
    EXPECT_EQ(runs, (std::vector<PixelRun>{{4, 5}, {11, 1}, {1, 0}, {1, 5}}));
}

}  // namespace
}  // namespace veludra
