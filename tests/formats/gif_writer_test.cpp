#include "formats/gif_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/gif_test_support.h"
#include "support/standard_palette.h"
#include "screen/host.h"

namespace veludra {
namespace {

using testing::decode_gif;
using testing::standard_palette;
using testing::DecodedGif;


// 8640000 hundredths a day over 1573040 ticks.
double hundredths_of(std::int64_t ticks) { return double(ticks) * 8640000.0 / 1573040.0; }

struct Recorded {
    std::vector<unsigned char> bytes;
    ByteSink sink() {
        return [this](std::span<const std::byte> data) {
            const auto* first = reinterpret_cast<const unsigned char*>(data.data());
            bytes.insert(bytes.end(), first, first + data.size());
        };
    }
};

TEST(GifWriter, FileHasTheScreenThePaletteALoopAndOnlyTheChangedPixels) {
    Recorded out;
    Surface surface;
    {
        GifWriter gif(out.sink(), {}, 1, 3);
        gif.frame(surface, {0, 0, 640, 480}, 0);
        surface.set(10, 20, 4);
        surface.set(12, 21, 14);
        gif.frame(surface, {10, 20, 13, 22}, 1);
        surface.set(639, 479, 15);
        gif.frame(surface, {639, 479, 640, 480}, 5);
        gif.end(9);
    }
    const auto gif = decode_gif(out.bytes);
    ASSERT_TRUE(gif.has_value()) << "giflib cannot read it";
    EXPECT_EQ(gif->width, 640);
    EXPECT_EQ(gif->height, 480);
    EXPECT_EQ(gif->palette, standard_palette);
    EXPECT_TRUE(gif->loops_for_ever);
    ASSERT_EQ(gif->frames.size(), 3u);
    // The first frame is the whole screen as it is; the others only the box
    // of the pixels that change.
    EXPECT_EQ(gif->frames[0].width, 640);
    EXPECT_EQ(gif->frames[0].transparent, -1);
    const testing::GifFrame& small = gif->frames[1];
    EXPECT_EQ(small.left, 10);
    EXPECT_EQ(small.top, 20);
    EXPECT_EQ(small.width, 3);
    EXPECT_EQ(small.height, 2);
    EXPECT_EQ(small.transparent, -1);  // transparency would shorten no run here
    EXPECT_EQ(small.pixels, (std::vector<std::uint8_t>{4, 0, 0, 0, 0, 14}));
    const testing::GifFrame& corner = gif->frames[2];
    EXPECT_EQ(corner.left, 639);
    EXPECT_EQ(corner.top, 479);
    EXPECT_EQ(corner.width, 1);
    EXPECT_EQ(corner.height, 1);
    for (const testing::GifFrame& frame : gif->frames) {
        EXPECT_EQ(frame.disposal, DISPOSE_DO_NOT);
        EXPECT_FALSE(frame.local_palette);
    }
    // Each frame's start rounded on the running total: 0, 5.49 -> 5, 27.46
    // -> 27, and the end 49.43 -> 49, plus 300 of hold.
    EXPECT_EQ(gif->frames[0].delay, 5);
    EXPECT_EQ(gif->frames[1].delay, 27 - 5);
    EXPECT_EQ(gif->frames[2].delay, 49 - 27 + 300);
    testing::GifCompositor picture(*gif);
    for (const auto& frame : gif->frames) ASSERT_TRUE(picture.draw(frame));
    EXPECT_TRUE(std::equal(picture.pixels().begin(), picture.pixels().end(), surface.pixels().begin()));
}

// One frame a tick for a long run: rounding each delay alone (5 or 6) would
// drift by hundreds of hundredths; the running total stays within one.
TEST(GifWriter, DelaysAddUpToTheShownTimeAtAnySpeed) {
    for (const double speed : {0.25, 0.5, 1.0, 2.0, 3.0, 8.0}) {
        SCOPED_TRACE(speed);
        Recorded out;
        Surface surface;
        const std::int64_t frames = 2000;
        {
            GifWriter gif(out.sink(), {}, speed, 0);
            for (std::int64_t tick = 0; tick < frames; ++tick) {
                surface.set(int(tick % 640), int(tick / 640), Colour(1 + tick % 15));
                gif.frame(surface, {int(tick % 640), int(tick / 640), int(tick % 640) + 1, int(tick / 640) + 1}, tick);
            }
            gif.end(frames);
        }
        const auto gif = decode_gif(out.bytes);
        ASSERT_TRUE(gif.has_value());
        EXPECT_NEAR(gif->total_delay(), hundredths_of(frames) / speed, 1.0);
        // Never a delay that browsers would stretch: frames closer than 2
        // hundredths are merged, and the last picture is still the screen.
        // (The last frame's delay is what is left of the run, plus a hold.)
        for (std::size_t i = 0; i + 1 < gif->frames.size(); ++i) EXPECT_GE(gif->frames[i].delay, 2);
        if (speed <= 2) {
            EXPECT_EQ(gif->frames.size(), std::size_t(frames));
        }
        testing::GifCompositor picture(*gif);
        for (const auto& frame : gif->frames) ASSERT_TRUE(picture.draw(frame));
        EXPECT_TRUE(std::equal(picture.pixels().begin(), picture.pixels().end(), surface.pixels().begin()));
    }
}

TEST(GifWriter, DelayLongerThanItsFieldGoesOnInFramesThatChangeNothing) {
    Recorded out;
    Surface surface;
    surface.set(0, 0, 9);
    {
        GifWriter gif(out.sink(), {}, 1, 600);
        gif.frame(surface, {0, 0, 640, 480}, 0);
        gif.end(20000);
    }
    auto gif = decode_gif(out.bytes);
    ASSERT_TRUE(gif.has_value());
    // 20000 ticks are 109851 hundredths, and 60000 of hold.
    const int total = int(std::lround(hundredths_of(20000))) + 60000;
    ASSERT_EQ(gif->frames.size(), 3u);
    EXPECT_EQ(gif->frames[0].delay, 65535);
    EXPECT_EQ(gif->frames[1].delay, 65535);
    EXPECT_EQ(gif->frames[2].delay, total - 2 * 65535);
    EXPECT_EQ(gif->frames[2].width, 1);
    EXPECT_EQ(gif->frames[2].pixels, std::vector<std::uint8_t>{9});
}

// Where the pixels that stay are of many colours, they are written in one
// transparent colour that the changing pixels do not use.
TEST(GifWriter, StayingPixelsOfManyColoursBecomeTransparent) {
    Recorded out;
    Surface surface;
    for (int x = 0; x < 100; ++x) surface.set(x, 50, Colour(1 + x % 8));
    {
        GifWriter gif(out.sink(), {}, 1, 0);
        gif.frame(surface, {0, 0, 640, 480}, 0);
        surface.set(0, 50, 12);
        surface.set(99, 50, 12);
        gif.frame(surface, {0, 50, 100, 51}, 1);
        gif.end(2);
    }
    const auto gif = decode_gif(out.bytes);
    ASSERT_TRUE(gif.has_value());
    ASSERT_EQ(gif->frames.size(), 2u);
    const testing::GifFrame& ends = gif->frames[1];
    EXPECT_EQ(ends.width, 100);
    EXPECT_EQ(ends.height, 1);
    ASSERT_GE(ends.transparent, 0);
    EXPECT_NE(ends.transparent, 12);
    EXPECT_EQ(ends.pixels.front(), 12);
    EXPECT_EQ(ends.pixels.back(), 12);
    for (std::size_t x = 1; x + 1 < ends.pixels.size(); ++x) EXPECT_EQ(ends.pixels[x], ends.transparent) << x;
    testing::GifCompositor picture(*gif);
    for (const auto& frame : gif->frames) ASSERT_TRUE(picture.draw(frame));
    EXPECT_TRUE(std::equal(picture.pixels().begin(), picture.pixels().end(), surface.pixels().begin()));
}

// The screen's box grows with every drawing, also one that changes no
// pixel: such a frame is one pixel as it was, only there for its delay.
TEST(GifWriter, AFrameThatChangesNothingIsOnePixel) {
    Recorded out;
    Surface surface;
    surface.set(5, 5, 3);
    {
        GifWriter gif(out.sink(), {}, 1, 0);
        gif.frame(surface, {0, 0, 640, 480}, 0);
        surface.set(5, 5, 3);
        gif.frame(surface, {0, 0, 100, 100}, 10);
        gif.end(20);
    }
    const auto gif = decode_gif(out.bytes);
    ASSERT_TRUE(gif.has_value());
    ASSERT_EQ(gif->frames.size(), 2u);
    EXPECT_EQ(gif->frames[1].width * gif->frames[1].height, 1);
    EXPECT_EQ(gif->total_delay(), std::lround(hundredths_of(20)));
    testing::GifCompositor picture(*gif);
    for (const auto& frame : gif->frames) ASSERT_TRUE(picture.draw(frame));
    EXPECT_TRUE(std::equal(picture.pixels().begin(), picture.pixels().end(), surface.pixels().begin()));
}

TEST(GifWriter, ScaleAndPaperShowInTheScreenThePaletteAndTheBoxes) {
    Recorded out;
    Surface surface;
    {
        GifWriter gif(out.sink(), {3, RoomPalette::paper}, 1, 3);
        gif.frame(surface, {0, 0, 640, 480}, 0);
        for (int y = 100; y < 110; ++y) surface.set(50, y, 2);
        gif.frame(surface, {50, 100, 51, 110}, 1);
        gif.end(2);
    }
    const auto gif = decode_gif(out.bytes);
    ASSERT_TRUE(gif.has_value());
    EXPECT_EQ(gif->width, 1920);
    EXPECT_EQ(gif->height, 1440);
    const PaletteRgb& paper_rgb = palette_rgb_of(RoomPalette::paper);
    EXPECT_EQ(gif->palette, std::vector<std::uint32_t>(paper_rgb.begin(), paper_rgb.end()));
    ASSERT_EQ(gif->frames.size(), 2u);
    // The line, three output pixels wide and thirty high, and the column
    // its thickening inks on its right.
    EXPECT_EQ(gif->frames[1].left, 150);
    EXPECT_EQ(gif->frames[1].top, 300);
    EXPECT_EQ(gif->frames[1].width, 4);
    EXPECT_EQ(gif->frames[1].height, 30);
    testing::GifCompositor picture(*gif);
    for (const auto& frame : gif->frames) ASSERT_TRUE(picture.draw(frame));
    EXPECT_EQ(picture.pixels(), render_image(surface, {3, RoomPalette::paper}).pixels);
}

TEST(GifWriter, ASinkThatFailsStopsTheFileWithItsError) {
    int calls = 0;
    Surface surface;
    try {
        GifWriter gif(
            [&](std::span<const std::byte>) {
                if (++calls > 30) throw HostError("cannot write \"x.gif\": No space left on device");
            },
            {}, 1, 3);
        for (std::int64_t tick = 0; tick < 100; ++tick) {
            surface.fill(Colour(tick % 16));
            gif.frame(surface, {0, 0, 640, 480}, tick);
        }
        gif.end(100);
        FAIL() << "the sink's error was lost";
    } catch (const HostError& error) {
        EXPECT_STREQ(error.what(), "cannot write \"x.gif\": No space left on device");
    }
}

}  // namespace
}  // namespace veludra
