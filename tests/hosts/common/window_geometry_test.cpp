#include "hosts/common/window_geometry.h"

#include <gtest/gtest.h>

#include <ostream>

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

}  // namespace
}  // namespace veludra
