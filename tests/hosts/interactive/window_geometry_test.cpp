#include "hosts/interactive/window_geometry.h"

#include <gtest/gtest.h>

#include <ostream>
#include <utility>
#include <vector>

#include "support/test_names.h"

namespace veludra {

void PrintTo(const PixelRect& r, std::ostream* out) {
    *out << "(" << r.x << ", " << r.y << ") " << r.width << " x " << r.height;
}

namespace {

struct ScaleCase {
    PixelSize desktop;
    int scale;
};

void PrintTo(const ScaleCase& c, std::ostream* out) {
    *out << c.desktop.width << " x " << c.desktop.height << " desktop";
}

class ChooseScale : public ::testing::TestWithParam<ScaleCase> {};

// The window 640k x 480k plus 64 pixels each way must fit the desktop.
TEST_P(ChooseScale, TakesTheLargestWholeFactorThatFitsWithTheMargin) {
    const ScaleCase& c = GetParam();
    EXPECT_EQ(choose_scale(c.desktop), c.scale) << c.desktop.width << " x " << c.desktop.height;
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, ChooseScale,
    ::testing::Values(ScaleCase{{1280, 1024}, 1},  // 1280 across leaves no margin at 2
                      ScaleCase{{1344, 1024}, 2},  // exactly 1280 + 64 and 960 + 64
                      ScaleCase{{1343, 1024}, 1}, ScaleCase{{1344, 1023}, 1},
                      ScaleCase{{1920, 1080}, 2}, ScaleCase{{1920, 1040}, 2},
                      ScaleCase{{2560, 1440}, 2}, ScaleCase{{2624, 1504}, 3},
                      ScaleCase{{3840, 2160}, 4},  // the height decides: 2096 / 480
                      ScaleCase{{1366, 768}, 1}, ScaleCase{{800, 600}, 1},
                      // A desktop too small for the screen still gets it whole.
                      ScaleCase{{640, 480}, 1}, ScaleCase{{320, 200}, 1}, ScaleCase{{0, 0}, 1}),
    [](const ::testing::TestParamInfo<ScaleCase>& info) {
        return testing::size_name(info.param.desktop.width, info.param.desktop.height);
    });

struct OpeningCase {
    PixelSize desktop;
    PixelSize window;
};

void PrintTo(const OpeningCase& c, std::ostream* out) {
    *out << c.desktop.width << " x " << c.desktop.height << " desktop";
}

class OpeningSize : public ::testing::TestWithParam<OpeningCase> {};

// The largest 4:3 window that leaves the frame its room on both axes: the
// side that runs out first decides, and never below the screen's own size.
TEST_P(OpeningSize, IsTheLargest4To3WindowThatLeavesTheFrameItsRoom) {
    const OpeningCase& c = GetParam();
    const PixelSize size = opening_size(c.desktop);
    EXPECT_EQ(size.width, c.window.width);
    EXPECT_EQ(size.height, c.window.height);
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, OpeningSize,
    ::testing::Values(OpeningCase{{1024, 768}, {960, 720}},     // 1.5 times the screen
                      OpeningCase{{1024, 741}, {924, 693}},     // a panel takes 27 rows
                      OpeningCase{{1366, 768}, {960, 720}},     // the height decides
                      OpeningCase{{1280, 1024}, {1232, 924}},   // the width decides
                      OpeningCase{{1920, 1080}, {1376, 1032}},
                      OpeningCase{{3840, 2160}, {2816, 2112}},
                      OpeningCase{{688, 528}, {640, 480}},      // just the screen
                      OpeningCase{{687, 600}, {640, 480}},      // too narrow: still the screen
                      OpeningCase{{640, 480}, {640, 480}}, OpeningCase{{0, 0}, {640, 480}}),
    [](const ::testing::TestParamInfo<OpeningCase>& info) {
        return testing::size_name(info.param.desktop.width, info.param.desktop.height);
    });

struct LetterboxCase {
    PixelSize window;
    PixelRect shown;
};

void PrintTo(const LetterboxCase& c, std::ostream* out) {
    *out << c.window.width << " x " << c.window.height << " window";
}

class Letterbox : public ::testing::TestWithParam<LetterboxCase> {};

TEST_P(Letterbox, CentresTheScreenAtTheLargestWholeFactor) {
    const LetterboxCase& c = GetParam();
    EXPECT_EQ(letterbox(c.window), c.shown) << c.window.width << " x " << c.window.height;
}

INSTANTIATE_TEST_SUITE_P(
    Windows, Letterbox,
    ::testing::Values(
        LetterboxCase{{640, 480}, {0, 0, 640, 480}}, LetterboxCase{{1280, 960}, {0, 0, 1280, 960}},
        // Bars on both axes, across and down.
        LetterboxCase{{1000, 700}, {180, 110, 640, 480}},
        // The height limits a wide screen, the width a tall one.
        LetterboxCase{{1920, 1080}, {320, 60, 1280, 960}},
        LetterboxCase{{1280, 1024}, {0, 32, 1280, 960}},
        LetterboxCase{{1279, 1200}, {319, 360, 640, 480}},
        // An odd remainder leaves the extra pixel on the right or at the bottom.
        LetterboxCase{{641, 481}, {0, 0, 640, 480}}, LetterboxCase{{643, 483}, {1, 1, 640, 480}},
        LetterboxCase{{3840, 2160}, {640, 120, 2560, 1920}},
        // Below 640 x 480 no whole factor fits: shrink, keeping 4:3.
        LetterboxCase{{320, 240}, {0, 0, 320, 240}}, LetterboxCase{{400, 240}, {40, 0, 320, 240}},
        LetterboxCase{{320, 480}, {0, 120, 320, 240}}, LetterboxCase{{639, 480}, {0, 0, 639, 479}},
        LetterboxCase{{0, 0}, {0, 0, 0, 0}}),
    [](const ::testing::TestParamInfo<LetterboxCase>& info) {
        return testing::size_name(info.param.window.width, info.param.window.height);
    });

struct PictureCase {
    PixelSize area;
    Scaling scaling;
    PixelRect shown;
};

void PrintTo(const PictureCase& c, std::ostream* out) {
    *out << c.area.width << " x " << c.area.height << (c.scaling == Scaling::sharp ? " sharp" : " whole");
}

class PictureRect : public ::testing::TestWithParam<PictureCase> {};

TEST_P(PictureRect, PlacesTheScreenAsTheScalingAsks) {
    const PictureCase& c = GetParam();
    EXPECT_EQ(picture_rect(c.area, c.scaling), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Areas, PictureRect,
    ::testing::Values(
        // Sharp: the whole area on the side that runs out first, 4:3 kept.
        PictureCase{{1024, 768}, Scaling::sharp, {0, 0, 1024, 768}},
        PictureCase{{1920, 1080}, Scaling::sharp, {240, 0, 1440, 1080}},
        PictureCase{{1280, 1024}, Scaling::sharp, {0, 32, 1280, 960}},
        PictureCase{{1000, 700}, Scaling::sharp, {33, 0, 933, 700}},
        PictureCase{{801, 1000}, Scaling::sharp, {0, 200, 801, 600}},
        PictureCase{{640, 480}, Scaling::sharp, {0, 0, 640, 480}},
        // Whole: as the letterbox.
        PictureCase{{1024, 768}, Scaling::whole, {192, 144, 640, 480}},
        PictureCase{{1920, 1080}, Scaling::whole, {320, 60, 1280, 960}},
        // Below 640 x 480 either way: 1:1, centred, cut.
        PictureCase{{320, 240}, Scaling::sharp, {-160, -120, 640, 480}},
        PictureCase{{320, 240}, Scaling::whole, {-160, -120, 640, 480}},
        PictureCase{{1000, 479}, Scaling::sharp, {180, 0, 640, 480}},
        PictureCase{{639, 1000}, Scaling::whole, {0, 260, 640, 480}}),
    [](const ::testing::TestParamInfo<PictureCase>& info) {
        return testing::size_name(info.param.area.width, info.param.area.height) +
               (info.param.scaling == Scaling::sharp ? "_sharp" : "_whole");
    });

TEST(WholeFactor, IsTheLargestThatFitsAndAtLeastOne) {
    EXPECT_EQ(whole_factor({1024, 768}), 1);
    EXPECT_EQ(whole_factor({1440, 1080}), 2);
    EXPECT_EQ(whole_factor({1920, 1440}), 3);
    EXPECT_EQ(whole_factor({1919, 1440}), 2);
    EXPECT_EQ(whole_factor({320, 240}), 1);
}

// At the intermediate's own length every target pixel is one source pixel,
// repeated k times: the whole-factor scaling.
TEST(SampleTaps, AtTheWholeFactorRepeatEachPixel) {
    const std::vector<SampleTap> taps = sample_taps(4, 3, 12);
    ASSERT_EQ(taps.size(), 12u);
    for (int t = 0; t < 12; ++t) {
        EXPECT_EQ(taps[std::size_t(t)], (SampleTap{t / 3, t / 3, 0})) << "target pixel " << t;
    }
}

// 640 to 1024 at factor 1: target pixel t samples the source at
// u = (t + 1/2) * 640 / 1024 - 1/2 = 0.625 t - 0.1875.
TEST(SampleTaps, StretchLinearlyBetweenPixelCentres) {
    const std::vector<SampleTap> taps = sample_taps(640, 1, 1024);
    ASSERT_EQ(taps.size(), 1024u);
    EXPECT_EQ(taps[0], (SampleTap{0, 0, 0}));            // u < 0: clamped to the first centre
    EXPECT_EQ(taps[1], (SampleTap{0, 1, 112}));          // u = 0.4375
    EXPECT_EQ(taps[2], (SampleTap{1, 2, 16}));           // u = 1.0625
    EXPECT_EQ(taps[8], (SampleTap{4, 5, 208}));          // u = 4.8125
    EXPECT_EQ(taps[1023], (SampleTap{639, 639, 0}));     // u = 639.1875: clamped to the last
}

// 640 to 1440 at factor 2: the intermediate is 1280 long, so blends fall only
// where two blocks of 2 meet and the rest copies a source pixel.
TEST(SampleTaps, BlendOnlyWhereTheWholeFactorsBlocksMeet) {
    const std::vector<SampleTap> taps = sample_taps(640, 2, 1440);
    int blended = 0;
    for (std::size_t t = 0; t < taps.size(); ++t) {
        const SampleTap& tap = taps[t];
        ASSERT_LE(tap.first, tap.second);
        ASSERT_LE(tap.second, tap.first + 1);
        if (tap.second_weight != 0) {
            ++blended;
            EXPECT_NE(tap.first, tap.second);
        }
        if (t > 0) {
            EXPECT_GE(tap.first, taps[t - 1].first);
        }
    }
    // 1440 pixels over 640 blocks: about one blended pixel per block edge.
    EXPECT_GT(blended, 300);
    EXPECT_LT(blended, 1000);
    EXPECT_EQ(taps.back(), (SampleTap{639, 639, 0}));
}

TEST(TargetSpan, CoversEveryTargetPixelThatReadsTheSourceSpan) {
    const std::vector<SampleTap> taps = sample_taps(640, 1, 1024);
    for (const auto& [first, last] : std::vector<std::pair<int, int>>{{0, 1}, {5, 9}, {639, 640}, {0, 640}}) {
        const TargetSpan span = target_span(taps, first, last);
        for (int t = 0; t < 1024; ++t) {
            const SampleTap& tap = taps[std::size_t(t)];
            const bool reads = (tap.first >= first && tap.first < last) ||
                               (tap.second_weight > 0 && tap.second >= first && tap.second < last);
            if (reads) {
                EXPECT_TRUE(t >= span.begin && t < span.end) << first << ".." << last << " misses " << t;
            }
        }
        EXPECT_LT(span.end - span.begin, (last - first) * 1024 / 640 + 4) << first << ".." << last;
    }
    EXPECT_EQ(target_span(taps, 10, 10).begin, target_span(taps, 10, 10).end);
}

TEST(BlendChannel, MixesInTwoHundredFiftySixths) {
    EXPECT_EQ(blend_channel(0, 255, 0), 0);
    EXPECT_EQ(blend_channel(0, 255, 256), 255);
    EXPECT_EQ(blend_channel(0, 255, 128), 128);  // 127.5 rounds up
    EXPECT_EQ(blend_channel(170, 85, 64), 149);  // 170 - 85 / 4 = 148.75
}

}  // namespace
}  // namespace veludra
