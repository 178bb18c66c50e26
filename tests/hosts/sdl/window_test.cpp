// The real veludra in a real window, on a private Xvfb: what the window shows
// must be the headless run's screenshot of the same screen, pixel for pixel
// at the window's whole factor; keys typed with xdotool (through the XTEST
// extension, as a keyboard would) must act as the headless keys do; the ways
// of ending must end with status 0. Every wait polls with a generous limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/headless/png_test_support.h"
#include "hosts/headless/temp_folder.h"
#include "x_session.h"

namespace veludra {
namespace {

namespace fs = std::filesystem;
using namespace veludra::testing;

using Environment = std::map<std::string, std::optional<std::string>>;

std::vector<unsigned char> read_bytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

std::string read_text(const fs::path& path) {
    const std::vector<unsigned char> bytes = read_bytes(path);
    return {bytes.begin(), bytes.end()};
}

// The screen drawn k times larger, each pixel a k x k block.
Image scaled(const Image& screen, int k) {
    Image big{screen.width * k, screen.height * k, {}};
    big.pixels.reserve(std::size_t(big.width) * std::size_t(big.height));
    for (int y = 0; y < big.height; ++y) {
        for (int x = 0; x < big.width; ++x) big.pixels.push_back(screen.at(x / k, y / k));
    }
    return big;
}

// A black window of the given size with the image at (left, top).
Image placed(const Image& image, int width, int height, int left, int top) {
    Image window{width, height, std::vector<std::uint32_t>(std::size_t(width) * std::size_t(height), 0)};
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            window.pixels[std::size_t(top + y) * std::size_t(width) + std::size_t(left + x)] = image.at(x, y);
        }
    }
    return window;
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        xvfb_program_ = find_program("Xvfb");
        if (!xvfb_program_) GTEST_SKIP() << "Xvfb is not installed";
        xdotool_program_ = find_program("xdotool");
        if (!xdotool_program_) GTEST_SKIP() << "xdotool is not installed";
    }

    void start_display(int width = 1280, int height = 1024) {
        client_.reset();
        server_.emplace(*xvfb_program_, width, height);
        client_.emplace(server_->display_name());
    }

    Environment window_environment() const {
        return {{"DISPLAY", server_->display_name()},
                {"WAYLAND_DISPLAY", std::nullopt},
                {"SDL_VIDEODRIVER", std::nullopt},
                {"SDL_AUDIODRIVER", "dummy"}};
    }

    // Starts veludra in its window and waits until the window is viewable.
    void start_veludra(const std::vector<std::string>& options, Environment environment = {}) {
        Environment full = window_environment();
        for (auto& [name, value] : environment) full[name] = value;
        std::vector<std::string> arguments{VELUDRA_BINARY};
        arguments.insert(arguments.end(), options.begin(), options.end());
        veludra_.emplace(arguments, full, folder_ / "veludra.out", folder_ / "veludra.err", folder_.path());
        std::optional<::Window> found;
        const bool appeared = poll_until([&] {
            found = client_->window_of(veludra_->pid());
            return found.has_value() || veludra_->status().has_value();
        });
        ASSERT_TRUE(appeared && found) << "no window appeared; veludra said: " << read_text(folder_ / "veludra.err");
        window_ = *found;
        client_->focus(window_);
    }

    // The headless run's screenshot after the keys, as 0xRRGGBB pixels.
    Image headless_screen(const std::string& keys) {
        const fs::path png = folder_ / "headless.png";
        Child run({VELUDRA_BINARY, "--headless", "--keys", keys, "--screenshot", png.string()}, {},
                  folder_ / "headless.out", folder_ / "headless.err", folder_.path());
        const std::optional<int> status = run.wait();
        EXPECT_EQ(status, 0) << read_text(folder_ / "headless.err");
        const std::optional<DecodedPng> decoded = decode_png(read_bytes(png));
        Image screen;
        if (!decoded || decoded->pixels.size() != std::size_t(decoded->width) * decoded->height) {
            ADD_FAILURE() << "no screenshot from the headless run of \"" << keys << "\"";
            return screen;
        }
        screen.width = int(decoded->width);
        screen.height = int(decoded->height);
        for (const std::uint8_t index : decoded->pixels) screen.pixels.push_back(decoded->palette.at(index));
        return screen;
    }

    // Keys by their X names, typed through xdotool.
    void type(const std::vector<std::string>& keys) {
        std::vector<std::string> arguments{xdotool_program_->string(), "key", "--delay", "1"};
        arguments.insert(arguments.end(), keys.begin(), keys.end());
        Child xdotool(arguments, {{"DISPLAY", server_->display_name()}}, folder_ / "xdotool.out",
                      folder_ / "xdotool.err", folder_.path());
        ASSERT_EQ(xdotool.wait(), 0) << read_text(folder_ / "xdotool.err");
    }

    // Waits until the window shows exactly the expected pixels.
    void expect_window_shows(const Image& expected, const std::string& what) {
        std::optional<Image> shown;
        const bool same = poll_until([&] {
            shown = client_->capture(window_);
            return shown && pixels_differing(*shown, expected) == 0;
        });
        if (same) return;
        std::ostringstream report;
        if (!shown) {
            report << "the window could not be read";
        } else if (shown->width != expected.width || shown->height != expected.height) {
            report << "the window is " << shown->width << " x " << shown->height << ", not "
                   << expected.width << " x " << expected.height;
        } else {
            report << pixels_differing(*shown, expected) << " pixels differ";
            for (int y = 0, done = 0; y < expected.height && !done; ++y) {
                for (int x = 0; x < expected.width && !done; ++x) {
                    if (shown->at(x, y) != expected.at(x, y)) {
                        report << ", the first at (" << x << ", " << y << "): " << std::hex << shown->at(x, y)
                               << " instead of " << expected.at(x, y) << std::dec;
                        done = 1;
                    }
                }
            }
        }
        ADD_FAILURE() << what << ": " << report.str();
    }

    void expect_exit_status_zero() {
        const std::optional<int> status = veludra_->wait();
        ASSERT_TRUE(status.has_value()) << "veludra did not end";
        EXPECT_EQ(*status, 0) << read_text(folder_ / "veludra.err");
    }

    TempFolder folder_;
    std::optional<fs::path> xvfb_program_;
    std::optional<fs::path> xdotool_program_;
    std::optional<Xvfb> server_;
    std::optional<XClient> client_;
    std::optional<Child> veludra_;
    ::Window window_ = 0;
};

class WindowAtScale : public WindowTest, public ::testing::WithParamInterface<int> {};

TEST_P(WindowAtScale, ShowsTheMenuAsTheHeadlessRunDrawsIt) {
    const int scale = GetParam();
    start_display();
    ASSERT_NO_FATAL_FAILURE(start_veludra({"--scale", std::to_string(scale)}));
    expect_window_shows(scaled(headless_screen(""), scale), "the menu at scale " + std::to_string(scale));
}

INSTANTIATE_TEST_SUITE_P(Scales, WindowAtScale, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "scale" + std::to_string(info.param);
                         });

struct DesktopCase {
    int width;
    int height;
    int scale;
};

void PrintTo(const DesktopCase& c, std::ostream* out) {
    *out << c.width << " x " << c.height << " desktop, scale " << c.scale;
}

class WindowOnDesktop : public WindowTest, public ::testing::WithParamInterface<DesktopCase> {};

// The window and 64 pixels each way for its frame must fit the desktop.
TEST_P(WindowOnDesktop, OpensAtTheLargestWholeFactorThatFits) {
    const DesktopCase& c = GetParam();
    start_display(c.width, c.height);
    ASSERT_NO_FATAL_FAILURE(start_veludra({}));
    expect_window_shows(scaled(headless_screen(""), c.scale), "the menu on a " + std::to_string(c.width) +
                                                                   " x " + std::to_string(c.height) + " desktop");
}

INSTANTIATE_TEST_SUITE_P(Desktops, WindowOnDesktop,
                         ::testing::Values(DesktopCase{1280, 1024, 1}, DesktopCase{1600, 1200, 2}),
                         [](const ::testing::TestParamInfo<DesktopCase>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

TEST_F(WindowTest, CursorKeysMoveTheHighlight) {
    start_display();
    ASSERT_NO_FATAL_FAILURE(start_veludra({"--scale", "1"}));
    expect_window_shows(headless_screen(""), "the menu");
    type({"Down"});
    expect_window_shows(headless_screen("down"), "the menu after cursor down");
    type({"Up", "Up"});
    expect_window_shows(headless_screen("down up up"), "the menu after down, up, up");
}

// The centroid lesson steps its apex once per key and draws at once, so keys
// typed a millisecond apart arrive faster than it reads them; the minus key
// turns the walk back, so the picture shows whether all came, and in order.
TEST_F(WindowTest, KeysTypedFasterThanTheProgramReadsThemAreAllKeptInOrder) {
    start_display();
    ASSERT_NO_FATAL_FAILURE(start_veludra({"--scale", "1"}));
    expect_window_shows(headless_screen(""), "the menu");
    type({"Down", "Down", "Down", "Down", "Return", "space", "space", "space", "space", "space", "space",
          "space", "space", "minus", "space", "space", "space", "KP_Subtract", "space"});
    expect_window_shows(headless_screen("down down down down enter space space space space space space "
                                        "space space minus space space space minus space"),
                        "the centroid lesson after its keys");
}

TEST_F(WindowTest, EscAtTheMenuEndsWithStatusZero) {
    start_display();
    ASSERT_NO_FATAL_FAILURE(start_veludra({"--scale", "1"}));
    expect_window_shows(headless_screen(""), "the menu");
    type({"Escape"});
    expect_exit_status_zero();
}

TEST_F(WindowTest, ClosingTheWindowAtTheMenuEndsWithStatusZero) {
    start_display();
    ASSERT_NO_FATAL_FAILURE(start_veludra({"--scale", "1"}));
    expect_window_shows(headless_screen(""), "the menu");
    client_->ask_to_close(window_);
    expect_exit_status_zero();
}

// The second item's construction starts with its blue base line and then
// moves its angles for many seconds: once blue shows, the program is in the
// middle of an animation, reading only the clock.
TEST_F(WindowTest, ClosingTheWindowDuringAnAnimationEndsWithStatusZero) {
    constexpr std::uint32_t blue = 0x0000AA;
    start_display();
    ASSERT_NO_FATAL_FAILURE(start_veludra({"--scale", "1"}));
    expect_window_shows(headless_screen(""), "the menu");
    type({"Down", "Return", "space"});
    const bool animating = poll_until([&] {
        const std::optional<Image> shown = client_->capture(window_);
        return shown && std::find(shown->pixels.begin(), shown->pixels.end(), blue) != shown->pixels.end();
    });
    ASSERT_TRUE(animating) << "the construction did not start";
    client_->ask_to_close(window_);
    expect_exit_status_zero();
}

TEST_F(WindowTest, ResizingKeepsTheScreenWholeBetweenBlackBars) {
    start_display();
    ASSERT_NO_FATAL_FAILURE(start_veludra({"--scale", "1"}));
    const Image menu = headless_screen("");
    expect_window_shows(menu, "the menu");
    client_->place(window_, 0, 0, 1000, 700);
    expect_window_shows(placed(menu, 1000, 700, 180, 110), "the menu in a 1000 x 700 window");
    client_->place(window_, 0, 0, 1280, 1000);
    expect_window_shows(placed(scaled(menu, 2), 1280, 1000, 0, 20), "the menu in a 1280 x 1000 window");
}

// The test's display has no window manager, so the test plays its part in
// the switch: it sees the window's request for the full screen on the root
// window and gives it the screen's size, then its own size back. Were F11 or
// Alt+Enter handed to the program, the menu would beep, and SDL's disk audio
// driver would create its file.
TEST_F(WindowTest, F11AndAltEnterSwitchTheFullScreenAndNeverReachTheProgram) {
    const fs::path sound = folder_ / "sound.raw";
    start_display(1280, 1024);
    client_->watch_window_manager_requests();
    ASSERT_NO_FATAL_FAILURE(start_veludra(
        {"--scale", "1"}, {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", sound.string()}}));
    const Image menu = headless_screen("");
    expect_window_shows(menu, "the menu");

    type({"F11"});
    ASSERT_TRUE(poll_until([&] { return client_->fullscreen_requests(window_) == std::vector<int>{1}; }))
        << "F11 did not ask for the full screen";
    client_->place(window_, 0, 0, 1280, 1024);
    expect_window_shows(placed(scaled(menu, 2), 1280, 1024, 0, 32), "the menu on the full screen");

    type({"alt+Return"});
    ASSERT_TRUE(poll_until([&] { return client_->fullscreen_requests(window_) == std::vector<int>{1, -1}; }))
        << "Alt+Enter did not leave the full screen";
    client_->place(window_, 320, 272, 640, 480);
    expect_window_shows(menu, "the menu back in its window");

    type({"Down"});
    expect_window_shows(headless_screen("down"), "the menu after F11, Alt+Enter and cursor down");
    EXPECT_FALSE(fs::exists(sound)) << "the program heard F11 or Alt+Enter and beeped";
}

// The host asks SDL for 16-bit mono samples at 44100 Hz, which the disk
// driver writes as they are.
TEST_F(WindowTest, AKeyThatMeansNothingAtTheMenuBeepsASquareWave) {
    constexpr int sample_rate = 44100;
    const fs::path sound = folder_ / "sound.raw";
    start_display();
    ASSERT_NO_FATAL_FAILURE(start_veludra(
        {"--scale", "1"}, {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", sound.string()}}));
    expect_window_shows(headless_screen(""), "the menu");
    EXPECT_FALSE(fs::exists(sound)) << "sound before any beep";
    type({"x"});

    // The tone is complete once some silence follows it.
    std::vector<std::int16_t> samples;
    std::size_t first = 0;
    std::size_t last = 0;
    const bool complete = poll_until([&] {
        const std::vector<unsigned char> bytes = read_bytes(sound);
        samples.resize(bytes.size() / 2);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            samples[i] = std::int16_t(bytes[2 * i] | bytes[2 * i + 1] << 8);
        }
        std::size_t loud = 0;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            if (samples[i] != 0) {
                if (loud++ == 0) first = i;
                last = i;
            }
        }
        return loud > 0 && samples.size() - last > sample_rate / 50;
    });
    ASSERT_TRUE(complete) << "no complete tone in " << samples.size() << " samples";

    int changes = 0;
    for (std::size_t i = first; i <= last; ++i) {
        ASSERT_GT(std::abs(int(samples[i])), 1000) << "not a square wave at sample " << i;
        if (i > first) changes += (samples[i] > 0) != (samples[i - 1] > 0);
    }
    const double seconds = double(last - first + 1) / sample_rate;
    const double frequency = (changes + 1) / 2.0 / seconds;
    EXPECT_NEAR(seconds, 0.25, 0.02);
    EXPECT_NEAR(frequency, 800, 20);

    type({"Escape"});
    expect_exit_status_zero();
}

// No Xvfb needed: with nowhere to show the window, veludra says so, points to
// the headless run, and fails.
TEST(WindowWithoutDisplay, SaysSoAndEndsWithANonZeroStatus) {
    TempFolder folder;
    Child veludra({VELUDRA_BINARY},
                  {{"DISPLAY", std::nullopt},
                   {"WAYLAND_DISPLAY", std::nullopt},
                   {"SDL_VIDEODRIVER", std::nullopt},
                   {"SDL_AUDIODRIVER", "dummy"}},
                  folder / "out", folder / "err", folder.path());
    const std::optional<int> status = veludra.wait();
    ASSERT_TRUE(status.has_value()) << "veludra did not end";
    EXPECT_NE(*status, 0);
    const std::string err = read_text(folder / "err");
    EXPECT_NE(err.find("veludra: cannot open a window"), std::string::npos) << err;
    EXPECT_NE(err.find("--headless"), std::string::npos) << err;
}

}  // namespace
}  // namespace veludra
