#include "hosts/common/scaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "support/test_names.h"

namespace veludra {
namespace {

constexpr std::uint32_t untouched = 0xDEADBEEF;
const PixelFormat xrgb{};  // 0x00RRGGBB words

// A target of width x height pixels inside a buffer with guard pixels to the
// right of each row and guard rows below, all of them `untouched` at first.
class Target {
public:
    Target(int width, int height, PixelFormat format = xrgb)
        : width_(width), height_(height), format_(format), words_(std::size_t(stride()) * (height + 2), untouched) {}

    PixelTarget pixels() {
        return {reinterpret_cast<unsigned char*>(words_.data()), stride() * 4, {width_, height_}, format_};
    }
    // The pixel's value, read as format.bytes_per_pixel bytes.
    std::uint32_t at(int x, int y) const {
        std::uint32_t value = 0;
        const auto* row = reinterpret_cast<const unsigned char*>(words_.data()) + std::size_t(y) * stride() * 4;
        std::memcpy(&value, row + std::size_t(x) * format_.bytes_per_pixel, std::size_t(format_.bytes_per_pixel));
        return value;
    }
    void fill(std::uint32_t word) { std::fill(words_.begin(), words_.end(), word); }
    // Whether every guard pixel is as it was.
    bool guards_untouched() const {
        for (int y = 0; y < height_ + 2; ++y) {
            for (int x = y < height_ ? width_ : 0; x < stride(); ++x) {
                if (words_[std::size_t(y) * stride() + x] != untouched) return false;
            }
        }
        return true;
    }

private:
    int stride() const { return width_ + 3; }  // in words, whatever the format

    int width_;
    int height_;
    PixelFormat format_;
    std::vector<std::uint32_t> words_;
};

std::uint32_t rgb(Colour colour) { return palette_rgb[colour & 15u]; }

// A white screen with an asymmetric few pixels: blue at the origin, red at
// (3, 1), green at (639, 479).
Surface fixture() {
    Surface screen;
    screen.fill(Colour{15});
    screen.set(0, 0, Colour{1});
    screen.set(3, 1, Colour{4});
    screen.set(639, 479, Colour{2});
    return screen;
}

struct FormatCase {
    const char* name;
    PixelFormat format;
};

class WholeFactorTwo : public ::testing::TestWithParam<FormatCase> {};

// Each source pixel becomes a 2 x 2 block, in the target's own layout.
TEST_P(WholeFactorTwo, MakesEachPixelABlockOfFour) {
    const PixelFormat& format = GetParam().format;
    Target target(1280, 960, format);
    Scaler scaler;
    scaler.place({0, 0, 1280, 960});
    scaler.render_all(fixture(), target.pixels());
    const std::uint32_t mask = format.bytes_per_pixel == 4 ? ~0u : (1u << 8 * format.bytes_per_pixel) - 1;
    const auto expect_block = [&](int x, int y, Colour colour) {
        for (const auto& [dx, dy] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{0, 1}, std::pair{1, 1}}) {
            EXPECT_EQ(target.at(2 * x + dx, 2 * y + dy), format.map(rgb(colour)) & mask)
                << "source (" << x << ", " << y << ") target +" << dx << " +" << dy;
        }
    };
    expect_block(0, 0, Colour{1});
    expect_block(1, 0, Colour{15});
    expect_block(3, 1, Colour{4});
    expect_block(1, 3, Colour{15});  // the axes not swapped
    expect_block(639, 479, Colour{2});
    EXPECT_TRUE(target.guards_untouched());
}

INSTANTIATE_TEST_SUITE_P(
    Formats, WholeFactorTwo,
    ::testing::Values(FormatCase{"xrgb8888", {}}, FormatCase{"argb8888", {4, 16, 8, 0, 0, 0, 0, 0xFF000000u}},
                      FormatCase{"abgr8888", {4, 0, 8, 16, 0, 0, 0, 0xFF000000u}},
                      FormatCase{"rgb24", {3, 16, 8, 0, 0, 0, 0, 0}},
                      FormatCase{"rgb565", {2, 11, 5, 0, 3, 2, 3, 0}}),
    testing::CaseName{});

TEST(PixelFormat, KeepsTheTopBitsOfEachChannelAtItsPlace) {
    const PixelFormat rgb565{2, 11, 5, 0, 3, 2, 3, 0};
    EXPECT_EQ(rgb565.map(0xFF5500), 0xF800u | (0x55u >> 2) << 5);
    const PixelFormat argb{4, 16, 8, 0, 0, 0, 0, 0xFF000000u};
    EXPECT_EQ(argb.map(0x123456), 0xFF123456u);
    const PixelFormat abgr{4, 0, 8, 16, 0, 0, 0, 0};
    EXPECT_EQ(abgr.map(0x123456), 0x563412u);
}

// A picture larger than the whole factor: every target pixel mixes the two
// source columns and the two source rows its taps name, across first, each
// channel rounded.
TEST(SharpStep, BlendsTheTwoSourcePixelsOfEachTap) {
    Surface screen;
    const Colour colours[2][2] = {{Colour{1}, Colour{14}}, {Colour{4}, Colour{10}}};
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) screen.set(x, y, colours[y % 2][x % 2]);
    }
    const PixelRect picture{0, 0, 1000, 750};
    Target target(1000, 750);
    Scaler scaler;
    scaler.place(picture);
    scaler.render_all(screen, target.pixels());

    const std::vector<SampleTap> across = sample_taps(640, 1, 1000);
    const std::vector<SampleTap> down = sample_taps(480, 1, 750);
    const auto mix = [](std::uint32_t a, std::uint32_t b, int w) {
        std::uint32_t out = 0;
        for (int shift : {16, 8, 0}) {
            out |= std::uint32_t(blend_channel(int(a >> shift & 255), int(b >> shift & 255), w)) << shift;
        }
        return out;
    };
    int blended = 0;
    for (int ty = 0; ty < 10; ++ty) {
        for (int tx = 0; tx < 10; ++tx) {
            const SampleTap& c = across[std::size_t(tx)];
            const SampleTap& r = down[std::size_t(ty)];
            const std::uint32_t upper = mix(rgb(screen.at(c.first, r.first)), rgb(screen.at(c.second, r.first)),
                                            c.second_weight);
            const std::uint32_t lower = mix(rgb(screen.at(c.first, r.second)), rgb(screen.at(c.second, r.second)),
                                            c.second_weight);
            EXPECT_EQ(target.at(tx, ty), mix(upper, lower, r.second_weight)) << "target (" << tx << ", " << ty << ")";
            if (c.second_weight != 0 && r.second_weight != 0) ++blended;
        }
    }
    EXPECT_GT(blended, 0);  // the fixture reaches pixels blended both ways
}

// After a whole render, a change of one source run rewrites only the target
// columns and rows that read it, and says where they are.
TEST(ChangedRuns, OnlyTheTargetPixelsOfTheChangedRunsAreRewritten) {
    Surface shown;
    Surface screen = fixture();
    ChangedRuns runs;
    Scaler scaler;
    scaler.place({0, 0, 1280, 960});
    Target target(1280, 960);
    EXPECT_EQ(runs.take_changes(screen, shown, {0, 0, 640, 480}), (PixelBox{0, 0, 640, 480}));
    scaler.render_all(shown, target.pixels());
    runs.rendered(0, 480);
    target.fill(untouched);

    // Drawn over a box of three rows: row 2 changes at columns 5 and 9, row 3
    // not at all (drawn in the same colour), row 4 at column 1.
    screen.set(5, 2, Colour{0});
    screen.set(9, 2, Colour{0});
    screen.set(1, 4, Colour{0});
    const PixelBox drawn{0, 2, 12, 5};
    const PixelBox changed = runs.take_changes(screen, shown, drawn);
    EXPECT_EQ(changed, (PixelBox{1, 2, 10, 5}));
    EXPECT_EQ(runs.run(2).left, 5);
    EXPECT_EQ(runs.run(2).right, 10);
    EXPECT_EQ(runs.run(3).left, runs.run(3).right);
    EXPECT_EQ(shown, screen);

    const PixelRect sent = scaler.render_changes(shown, runs, changed, target.pixels());
    EXPECT_EQ(sent, (PixelRect{2, 4, 18, 6}));
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 24; ++x) {
            const bool row_2 = (y == 4 || y == 5) && x >= 10 && x < 20;
            const bool row_4 = (y == 8 || y == 9) && x >= 2 && x < 4;
            if (row_2 || row_4) {
                EXPECT_EQ(target.at(x, y), rgb(shown.at(x / 2, y / 2))) << "(" << x << ", " << y << ")";
            } else {
                EXPECT_EQ(target.at(x, y), untouched) << "(" << x << ", " << y << ")";
            }
        }
    }

    // Once rendered, the runs are gone: the same box again writes nothing.
    runs.rendered(changed.top, changed.bottom);
    target.fill(untouched);
    scaler.render_changes(shown, runs, changed, target.pixels());
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 24; ++x) EXPECT_EQ(target.at(x, y), untouched);
    }
}

// A window smaller than the screen shows it at 1:1, centred, cut at the
// edges; nothing is written outside the target.
TEST(SmallWindow, CutsThePictureAtTheTargetsEdges) {
    const PixelRect picture = picture_rect({600, 400}, Scaling::whole);
    ASSERT_EQ(picture, (PixelRect{-20, -40, 640, 480}));
    Surface screen = fixture();
    screen.set(20, 40, Colour{4});
    screen.set(619, 439, Colour{1});
    screen.set(620, 439, Colour{0});
    Target target(600, 400);
    Scaler scaler;
    scaler.place(picture);
    scaler.render_all(screen, target.pixels());
    EXPECT_EQ(target.at(0, 0), rgb(Colour{4}));
    EXPECT_EQ(target.at(1, 0), rgb(Colour{15}));
    EXPECT_EQ(target.at(599, 399), rgb(Colour{1}));
    EXPECT_TRUE(target.guards_untouched());

    ChangedRuns runs;
    Surface shown;
    runs.take_changes(screen, shown, {0, 0, 640, 480});
    EXPECT_EQ(scaler.render_changes(shown, runs, {0, 0, 640, 480}, target.pixels()), (PixelRect{0, 0, 600, 400}));
    // A change wholly outside the window reaches nothing.
    EXPECT_EQ(scaler.render_changes(shown, runs, {620, 0, 640, 10}, target.pixels()), (PixelRect{}));
    EXPECT_TRUE(target.guards_untouched());
}

// The whole render paints the bars around a picture black.
TEST(Bars, AreBlackAroundTheWholePicture) {
    Target target(1300, 980);
    Scaler scaler;
    scaler.place(picture_rect({1300, 980}, Scaling::whole));
    ASSERT_EQ(scaler.picture(), (PixelRect{10, 10, 1280, 960}));
    scaler.render_all(fixture(), target.pixels());
    EXPECT_EQ(target.at(0, 0), 0u);
    EXPECT_EQ(target.at(9, 500), 0u);
    EXPECT_EQ(target.at(1290, 500), 0u);
    EXPECT_EQ(target.at(600, 979), 0u);
    EXPECT_EQ(target.at(10, 10), rgb(Colour{1}));
    EXPECT_EQ(target.at(12, 10), rgb(Colour{15}));
    EXPECT_EQ(target.at(1289, 969), rgb(Colour{2}));
    EXPECT_TRUE(target.guards_untouched());
}

}  // namespace
}  // namespace veludra
