#include "hosts/interactive/scaler.h"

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

// A marked box is rendered again though nothing in it changed (what an
// overlay covered), and only it; a box past the screen's edges is cut.
TEST(ChangedRuns, AMarkedBoxIsRenderedAgainUnchanged) {
    Surface shown = fixture();
    ChangedRuns runs;
    Scaler scaler;
    scaler.place({0, 0, 1280, 960});
    Target target(1280, 960);
    runs.mark({630, 470, 700, 500});
    EXPECT_EQ(runs.run(469).left, runs.run(469).right);
    EXPECT_EQ(runs.run(470).left, 630);
    EXPECT_EQ(runs.run(479).right, 640);
    target.fill(untouched);
    EXPECT_EQ(scaler.render_changes(shown, runs, {630, 470, 640, 480}, target.pixels()),
              (PixelRect{1260, 940, 20, 20}));
    EXPECT_EQ(target.at(1259, 950), untouched);
    EXPECT_EQ(target.at(1270, 939), untouched);
    for (int y = 940; y < 960; ++y) {
        for (int x = 1260; x < 1280; ++x) {
            EXPECT_EQ(target.at(x, y), rgb(shown.at(x / 2, y / 2))) << "(" << x << ", " << y << ")";
        }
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

namespace veludra {
namespace {

// The area scaling: a one-pixel line scaled 1.6 times covers 1.6 target
// pixels, so at most one blended pixel on each side of the pixels it covers
// whole, the rest of the picture exactly its colours, wherever the line is.
TEST(AreaScaling, AOnePixelLineAt1Point6BlendsAtMostOnePixelOnEachSide) {
    const PixelRect picture{0, 0, 1024, 768};
    Scaler scaler;
    scaler.place(picture, Scaling::area);
    for (const int line_x : {0, 1, 2, 3, 4, 5, 319, 320, 638, 639}) {
        Surface screen;
        screen.fill(Colour{0});
        for (int y = 0; y < Surface::height; ++y) screen.set(line_x, y, Colour{15});
        Target target(1024, 768);
        scaler.render_all(screen, target.pixels());
        for (const int ty : {0, 100, 767}) {
            // The inked target pixels: one run, white inside, a share of
            // white (grey) only at its two ends.
            std::vector<int> inked;
            for (int tx = 0; tx < 1024; ++tx) {
                if (target.at(tx, ty) != 0x000000) inked.push_back(tx);
            }
            ASSERT_FALSE(inked.empty()) << "line at " << line_x;
            EXPECT_EQ(inked.back() - inked.front() + 1, int(inked.size())) << "line at " << line_x;
            EXPECT_LE(inked.size(), 3u) << "line at " << line_x;
            double ink = 0;
            for (std::size_t i = 0; i < inked.size(); ++i) {
                const std::uint32_t value = target.at(inked[i], ty);
                EXPECT_EQ(value & 0xFF, value >> 16 & 0xFF);
                if (i != 0 && i + 1 != inked.size()) {
                    EXPECT_EQ(value, 0xFFFFFFu) << "line at " << line_x;
                }
                ink += double(value & 0xFF) / 255;
            }
            // The line's 1.6 pixels of white, within the rounding to 256ths.
            EXPECT_NEAR(ink, 1.6, 0.02) << "line at " << line_x;
        }
        EXPECT_TRUE(target.guards_untouched());
    }
}

TEST(AreaScaling, TapsCoverEachTargetPixelsShareOfTheSource) {
    // 4 source pixels onto 5: each target pixel covers 0.8 of a source pixel.
    const std::vector<SampleTap> five = area_taps(4, 5);
    ASSERT_EQ(five.size(), 5u);
    EXPECT_EQ(five[0], (SampleTap{0, 0, 0}));    // [0, 0.8)
    EXPECT_EQ(five[2], (SampleTap{1, 2, 128}));  // [1.6, 2.4): half in each
    EXPECT_EQ(five[4], (SampleTap{3, 3, 0}));    // [3.2, 4)
    // [0.8, 1.6): 0.2 in pixel 0, 0.6 in pixel 1, so 3/4 of pixel 1.
    EXPECT_EQ(five[1], (SampleTap{0, 1, 192}));
    // [2.4, 3.2): 0.6 in pixel 2, 0.2 in pixel 3, so 1/4 of pixel 3.
    EXPECT_EQ(five[3], (SampleTap{2, 3, 64}));
    // A whole factor has no blend at all: the same as repeating each pixel.
    const std::vector<SampleTap> doubled = area_taps(640, 1280);
    for (int t = 0; t < 1280; ++t) EXPECT_EQ(doubled[std::size_t(t)], (SampleTap{t / 2, t / 2, 0})) << t;
    // Smaller than the source: every tap inside it.
    for (const SampleTap& tap : area_taps(640, 390)) {
        EXPECT_LT(tap.second, 640);
        EXPECT_LE(tap.first, tap.second);
    }
}

TEST(AreaScaling, KeepsAWholeFactorWhereItFillsTheAreaElseFillsIt) {
    struct Case {
        PixelSize area;
        PixelRect expected;
    };
    const Case cases[] = {
        {{1280, 984}, {0, 12, 1280, 960}},     // factor 2 is the largest 4:3 rectangle
        {{1300, 980}, {10, 10, 1280, 960}},    // factor 2 fills more than 95 % of 1300 x 975
        {{1024, 768}, {0, 0, 1024, 768}},      // factor 1 fills 39 %: 1.6 times
        {{1920, 1080}, {240, 0, 1440, 1080}},  // factor 2 fills 79 %: 2.25 times
        {{1366, 768}, {171, 0, 1024, 768}},
        {{1170, 2000}, {0, 561, 1170, 877}},   // a phone upright: the whole width
        {{390, 300}, {0, 4, 390, 292}},        // smaller than the screen: shrunk, all of it shown
        {{0, 300}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(picture_rect(c.area, Scaling::area), c.expected) << c.area.width << " x " << c.area.height;
    }
}

}  // namespace
}  // namespace veludra
