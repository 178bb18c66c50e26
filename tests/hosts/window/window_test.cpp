// The real veludra in a real window, on a private Xvfb: what the window shows
// must be the headless run's screenshot of the same screen, pixel for pixel
// at the window's whole factor; keys typed with xdotool (through the XTEST
// extension, as a keyboard would) must act as the headless keys do; the ways
// of ending must end with status 0. Every wait polls with a generous limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <regex>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <csignal>
#include <sstream>
#include <string>
#include <vector>

#include "session/tick_clock.h"
#include "hosts/interactive/app_id.h"
#include "hosts/interactive/icon.h"
#include "hosts/window/overlay.h"
#include "hosts/window/window_title.h"
#include "hosts/interactive/pointer.h"
#include "hosts/interactive/notices.h"
#include "hosts/interactive/window_geometry.h"
#include "support/gif_test_support.h"
#include "support/png_test_support.h"
#include "support/temp_folder.h"
#include "scenario_table.h"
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

// A record's lines, the times taken off its keys ("enter@2.35": "enter",
// 2.35 s); comments skipped.
struct DecodedRecord {
    std::vector<std::string> tokens;
    std::vector<double> waits_s;
};

DecodedRecord read_record(const fs::path& path) {
    DecodedRecord record;
    std::istringstream lines(read_text(path));
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line.starts_with('#')) continue;
        const std::size_t at = line.rfind('@');
        if (at != std::string::npos && at > 0) {
            record.waits_s.push_back(std::stod(line.substr(at + 1)));
            line.resize(at);
        }
        record.tokens.push_back(line);
    }
    return record;
}

// A record's text without the times of its keys ("enter@2.35" is "enter").
std::string untimed(const std::string& record) {
    return std::regex_replace(record, std::regex("@[0-9.]+\n"), "\n");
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

// Where a picture lies in a window, and the window's size.
struct PixelRectInWindow {
    int window_width;
    int window_height;
    int x;
    int y;
    int width;
    int height;
};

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

// The screen as the sharp scaling shows it in a width x height picture,
// worked out in floating point from its description: the screen enlarged k
// times by repeating pixels (k the largest whole factor that fits), then
// stretched to the picture's size by a linear filter sampling at pixel
// centres. The window's integer filter may differ from it by rounding.
Image sharply_scaled(const Image& screen, int width, int height) {
    const int k = std::max(1, std::min(width / screen.width, height / screen.height));
    struct Tap {
        int first;
        int second;
        double weight;
    };
    const auto taps = [k](int source, int target) {
        std::vector<Tap> result;
        const double intermediate = double(source) * k;
        for (int t = 0; t < target; ++t) {
            const double u = std::clamp((t + 0.5) * intermediate / target - 0.5, 0.0, intermediate - 1);
            const double below = std::floor(u);
            const double above = std::min(below + 1, intermediate - 1);
            result.push_back({int(below) / k, int(above) / k, u - below});
        }
        return result;
    };
    const std::vector<Tap> across = taps(screen.width, width);
    const std::vector<Tap> down = taps(screen.height, height);
    Image picture{width, height, {}};
    for (const Tap& row : down) {
        for (const Tap& column : across) {
            std::uint32_t pixel = 0;
            for (int shift = 0; shift <= 16; shift += 8) {
                const auto channel = [&](int x, int y) { return double(screen.at(x, y) >> shift & 255); };
                const double top = channel(column.first, row.first) * (1 - column.weight) +
                                   channel(column.second, row.first) * column.weight;
                const double bottom = channel(column.first, row.second) * (1 - column.weight) +
                                      channel(column.second, row.second) * column.weight;
                pixel |= std::uint32_t(std::lround(top * (1 - row.weight) + bottom * row.weight)) << shift;
            }
            picture.pixels.push_back(pixel);
        }
    }
    return picture;
}

// The largest difference of any channel of any pixel (255 when the sizes differ).
// The screen as the area scaling shows it in a picture at least its size:
// each picture pixel the average of the screen pixels it covers, by area.
Image area_scaled(const Image& screen, int width, int height) {
    struct Share {
        int pixel;
        double weight;
    };
    const auto shares = [](int source, int target) {
        std::vector<std::vector<Share>> result;
        for (int t = 0; t < target; ++t) {
            const double begin = double(t) * source / target;
            const double end = double(t + 1) * source / target;
            std::vector<Share> covered;
            for (int p = int(std::floor(begin)); p < end && p < source; ++p) {
                const double overlap = std::min(end, p + 1.0) - std::max(begin, double(p));
                if (overlap > 0) covered.push_back({p, overlap / (end - begin)});
            }
            result.push_back(covered);
        }
        return result;
    };
    const auto across = shares(screen.width, width);
    const auto down = shares(screen.height, height);
    Image picture{width, height, {}};
    for (const auto& row : down) {
        for (const auto& column : across) {
            std::uint32_t pixel = 0;
            for (int shift = 0; shift <= 16; shift += 8) {
                double sum = 0;
                for (const Share& r : row) {
                    for (const Share& c : column) sum += double(screen.at(c.pixel, r.pixel) >> shift & 255) * r.weight * c.weight;
                }
                pixel |= std::uint32_t(std::lround(sum)) << shift;
            }
            picture.pixels.push_back(pixel);
        }
    }
    return picture;
}

int largest_channel_difference(const Image& a, const Image& b) {
    if (a.width != b.width || a.height != b.height) return 255;
    int largest = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
        for (int shift = 0; shift <= 16; shift += 8) {
            largest = std::max(largest, std::abs(int(a.pixels[i] >> shift & 255) - int(b.pixels[i] >> shift & 255)));
        }
    }
    return largest;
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
    enum class Stderr { file, closed };
    void start_veludra(const std::vector<std::string>& options, Environment environment = {},
                       Stderr stderr_is = Stderr::file) {
        Environment full = window_environment();
        for (auto& [name, value] : environment) full[name] = value;
        std::vector<std::string> arguments{VELUDRA_BINARY};
        arguments.insert(arguments.end(), options.begin(), options.end());
        veludra_.emplace(arguments, full, folder_ / "veludra.out",
                         stderr_is == Stderr::file ? folder_ / "veludra.err" : fs::path(), folder_.path());
        std::optional<::Window> found;
        const bool appeared = poll_until([&] {
            found = client_->window_of(veludra_->pid());
            return found.has_value() || veludra_->status().has_value();
        });
        ASSERT_TRUE(appeared && found) << "no window appeared; veludra said: " << read_text(folder_ / "veludra.err");
        window_ = *found;
        client_->focus(window_);
    }

    // The headless run's screenshot after the keys, as 0xRRGGBB pixels, in
    // Italian or in the language of --lang.
    Image headless_screen(const std::string& keys, const std::string& language = "it") {
        const fs::path png = folder_ / "headless.png";
        Child run({VELUDRA_BINARY, "--headless", "--lang", language, "--keys", keys, "--screenshot", png.string()}, {},
                  folder_ / "headless.out", folder_ / "headless.err", folder_.path());
        const std::optional<int> status = run.wait();
        EXPECT_EQ(status, 0) << read_text(folder_ / "headless.err");
        return screenshot(png, "the headless run of \"" + keys + "\"");
    }

    // A headless run's screenshot, as 0xRRGGBB pixels.
    static Image screenshot(const fs::path& png, const std::string& what) {
        const std::optional<DecodedPng> decoded = decode_png(read_bytes(png));
        Image screen;
        if (!decoded || decoded->pixels.size() != std::size_t(decoded->width) * decoded->height) {
            ADD_FAILURE() << "no screenshot from " << what;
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

    // A click of the left button at a pixel of the window, through xdotool.
    // Given the bar the window shows there, a click in the bar's place
    // first brings it, and the click waits until the window shows it: the
    // program has seen the clicks so far.
    void click(int x, int y, const std::vector<BarButton>& bar = {}) {
        if (!bar.empty()) {
            const std::optional<Image> now = client_->capture(window_);
            ASSERT_TRUE(now);
            const BarLayout layout = lay_out_bar({now->width, now->height}, bar_picture_, bar);
            ASSERT_NO_FATAL_FAILURE(click_bar_place(layout));
            ASSERT_TRUE(poll_until([&] {
                const std::optional<Image> shown = client_->capture(window_);
                return shown && shown->at(layout.buttons[0].x, layout.buttons[0].y) == 0x55FFFFu;
            })) << "no bar after a click in its place";
        }
        xdotool_run({"mousemove", "--window", std::to_string(window_), std::to_string(x), std::to_string(y), "click",
                     "1"});
    }

    // A click in the bar's strip beside its buttons: it brings the bar, or
    // does nothing while the bar shows.
    void click_bar_place(const BarLayout& layout) {
        xdotool_run({"mousemove", "--window", std::to_string(window_), std::to_string(layout.bar.x + 2),
                     std::to_string(layout.bar.y + layout.bar.height - 3), "click", "1"});
    }

    // Sets the window's size (with no window manager, which would have its
    // say) and waits until the window shows the screen, as it is now, where
    // the new size puts it at a whole factor: the program has seen the size.
    void resize_window(int width, int height, const Image& screen) {
        client_->place(window_, 0, 0, width, height);
        const PixelRect picture = picture_rect({width, height}, Scaling::area);
        const int factor = picture.width / Surface::width;
        ASSERT_TRUE(poll_until([&] {
            const std::optional<Image> shown = client_->capture(window_);
            if (!shown || shown->width != width || shown->height != height) return false;
            for (int y = 0; y < picture.height; y += 3) {
                for (int x = 0; x < picture.width; x += 3) {
                    if (shown->at(picture.x + x, picture.y + y) != screen.at(x / factor, y / factor)) return false;
                }
            }
            return true;
        })) << "the window never showed the screen at " << width << " x " << height;
    }

    void xdotool_run(const std::vector<std::string>& arguments) {
        std::vector<std::string> command{xdotool_program_->string()};
        command.insert(command.end(), arguments.begin(), arguments.end());
        Child xdotool(command,
                      {{"DISPLAY", server_->display_name()}}, folder_ / "xdotool.out", folder_ / "xdotool.err",
                      folder_.path());
        ASSERT_EQ(xdotool.wait(), 0) << read_text(folder_ / "xdotool.err");
    }

    // A click on a pixel of the 640 x 480 screen shown in the picture rectangle.
    void click_screen(const PixelRect& picture, int x_px, int y_px, const std::vector<BarButton>& bar) {
        bar_picture_ = picture;
        click(picture.x + (2 * x_px + 1) * picture.width / (2 * Surface::width),
              picture.y + (2 * y_px + 1) * picture.height / (2 * Surface::height), bar);
    }

    PixelRect bar_picture_{0, 0, 640, 480};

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

    // Starts openbox on the test's display and waits until it has taken
    // charge of it.
    void start_window_manager() {
        const std::optional<fs::path> openbox = find_program("openbox");
        if (!openbox) GTEST_SKIP() << "openbox is not installed";
        window_manager_.emplace(std::vector<std::string>{openbox->string(), "--sm-disable"},
                                Environment{{"DISPLAY", server_->display_name()}}, folder_ / "openbox.out",
                                folder_ / "openbox.err", folder_.path());
        ASSERT_TRUE(poll_until([&] { return client_->window_manager_running(); }))
            << "openbox did not start: " << read_text(folder_ / "openbox.err");
        ASSERT_TRUE(client_->window_manager_frames_windows())
            << "openbox frames no window: " << read_text(folder_ / "openbox.err");
    }

    void expect_title(const std::string& expected, const std::string& what) {
        std::string title;
        const bool same = poll_until([&] { return (title = client_->title(window_)) == expected; });
        EXPECT_TRUE(same) << what << ": the title is \"" << title << "\", not \"" << expected << "\"";
    }

    // Waits until the window shows the expected picture, every channel
    // within 2 of it (a scaling's blends round either way).
    void expect_window_close_to(const Image& expected, const std::string& what) {
        std::optional<Image> shown;
        int difference = 255;
        poll_until([&] {
            shown = client_->capture(window_);
            difference = shown ? largest_channel_difference(*shown, expected) : 255;
            return difference <= 2;
        });
        EXPECT_LE(difference, 2) << what << ": "
                                 << (shown ? std::to_string(shown->width) + " x " + std::to_string(shown->height)
                                           : std::string("no picture"));
    }

    // Waits until the window shows the area scaling of the screen, placed in
    // a window of the given size.
    void expect_window_shows_by_area(const Image& screen, const PixelRectInWindow& where, const std::string& what) {
        const Image expected = placed(area_scaled(screen, where.width, where.height), where.window_width,
                                      where.window_height, where.x, where.y);
        expect_window_close_to(expected, what);
    }

    // Waits until the window shows the sharp scaling of the screen, placed
    // in a window of the given size.
    void expect_window_shows_sharply(const Image& screen, const PixelRectInWindow& where, const std::string& what) {
        const Image expected = placed(sharply_scaled(screen, where.width, where.height), where.window_width,
                                      where.window_height, where.x, where.y);
        expect_window_close_to(expected, what);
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
    std::optional<Child> window_manager_;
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
    int window_width;
    int window_height;
};

void PrintTo(const DesktopCase& c, std::ostream* out) {
    *out << c.width << " x " << c.height << " desktop, a " << c.window_width << " x " << c.window_height << " window";
}

class WindowOnDesktop : public WindowTest, public ::testing::WithParamInterface<DesktopCase> {};

// The largest 4:3 window that leaves 48 pixels each way for its frame, the
// screen filling it by the area scaling: 1.5 times the screen on 1024 x 768.
TEST_P(WindowOnDesktop, OpensAtTheLargestSizeThatFits) {
    const DesktopCase& c = GetParam();
    start_display(c.width, c.height);
    ASSERT_NO_FATAL_FAILURE(start_veludra({}));
    expect_window_shows_by_area(headless_screen(""),
                                {c.window_width, c.window_height, 0, 0, c.window_width, c.window_height},
                                "the menu on a " + std::to_string(c.width) + " x " + std::to_string(c.height) +
                                    " desktop");
}

INSTANTIATE_TEST_SUITE_P(Desktops, WindowOnDesktop,
                         ::testing::Values(DesktopCase{1024, 768, 960, 720}, DesktopCase{1280, 1024, 1232, 924},
                                           DesktopCase{1600, 1200, 1536, 1152}),
                         [](const ::testing::TestParamInfo<DesktopCase>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

// On a 1024 x 768 display the window opens at 960 x 720 and each lesson's
// first screen fills it, with nothing over it: the hint of the keys, up for
// its first six seconds, is in the title alone (a hint over the picture
// would keep the window from matching the screen until it went).
TEST_F(WindowTest, EveryLessonsFirstScreenFillsTheWindowWithNothingOverIt) {
    start_display(1024, 768);
    for (int item = 0; item < 6; ++item) {
        std::string keys;
        for (int i = 0; i < item; ++i) keys += "down ";
        keys += "enter";
        const auto started = std::chrono::steady_clock::now();
        ASSERT_NO_FATAL_FAILURE(start_veludra({"--keys", keys}));
        expect_window_shows_by_area(headless_screen(keys), {960, 720, 0, 0, 960, 720}, "the screen of " + keys);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::microseconds(Notices::hint_us))
            << "the screen of " << keys << " showed only once the hint had gone";
        client_->ask_to_close(window_);
        expect_exit_status_zero();
    }
}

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

struct LanguageCase {
    std::string name;
    std::vector<std::string> options;
    Environment environment;
    std::string language;  // as --lang names it
    std::string menu_title;
    std::string lesson_title;
};

class WindowLanguage : public WindowTest, public ::testing::WithParamInterface<LanguageCase> {};

// --lang, or else the locale, picks the lessons' language; the window shows
// what the headless run shows in it, and its title speaks it too.
TEST_P(WindowLanguage, ShowsTheHeadlessScreenAndTheTitleInTheLanguage) {
    const LanguageCase& c = GetParam();
    start_display();
    std::vector<std::string> options{"--scale", "1"};
    options.insert(options.end(), c.options.begin(), c.options.end());
    ASSERT_NO_FATAL_FAILURE(start_veludra(options, c.environment));
    expect_window_shows(headless_screen("", c.language), "the menu");
    expect_title(c.menu_title, "at the menu");
    type({"Down", "Return"});
    expect_window_shows(headless_screen("down enter", c.language), "the first criterion's data");
    expect_title(c.lesson_title, "in the first criterion");
}

INSTANTIATE_TEST_SUITE_P(
    Languages, WindowLanguage,
    ::testing::Values(
        LanguageCase{"LangEn", {"--lang", "en"}, {{"LANG", "de_DE.UTF-8"}}, "en",
                     "Veludra: Esc quits, F11 full screen",
                     "Veludra: SAS congruence, Esc menu, Pause holds, F11 full screen"},
        LanguageCase{"LocaleFr", {}, {{"LANG", "fr_FR.UTF-8"}}, "fr", "Veludra: Échap quitte, F11 plein écran",
                     "Veludra: 2e cas d'égalité, Échap menu, Pause suspend, F11 plein écran"}),
    [](const ::testing::TestParamInfo<LanguageCase>& info) { return info.param.name; });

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

TEST_F(WindowTest, ResizingKeepsTheScreenWholeBetweenBlackBarsWhenAskedTo) {
    start_display();
    ASSERT_NO_FATAL_FAILURE(start_veludra({"--scale", "1", "--scaling", "whole"}));
    const Image menu = headless_screen("");
    expect_window_shows(menu, "the menu");
    client_->place(window_, 0, 0, 1000, 700);
    expect_window_shows(placed(menu, 1000, 700, 180, 110), "the menu in a 1000 x 700 window");
    client_->place(window_, 0, 0, 1280, 1000);
    expect_window_shows(placed(scaled(menu, 2), 1280, 1000, 0, 20), "the menu in a 1280 x 1000 window");
}

// Unasked, a resized window is filled by the area scaling.
TEST_F(WindowTest, ResizingFillsTheWindowByTheAreaScaling) {
    start_display();
    ASSERT_NO_FATAL_FAILURE(start_veludra({"--scale", "1"}));
    const Image menu = headless_screen("");
    expect_window_shows(menu, "the menu");
    client_->place(window_, 0, 0, 1000, 700);
    expect_window_shows_by_area(menu, {1000, 700, 33, 0, 933, 700}, "the menu in a 1000 x 700 window");
    client_->place(window_, 0, 0, 1280, 1000);
    expect_window_shows(placed(scaled(menu, 2), 1280, 1000, 0, 20), "the menu in a 1280 x 1000 window");
}

// Without a window manager nobody answers a request for the full screen, so
// the window covers the display itself, and goes back where it was. On a
// 1280 x 1024 display the area scaling's picture is 1280 x 960, twice the
// screen, the largest 4:3 picture: whole blocks, nothing smoothed. Were F11 or Alt+Enter
// handed to the program, the menu would beep, and SDL's disk audio driver
// would create its file.
TEST_F(WindowTest, F11AndAltEnterSwitchTheFullScreenWithoutAWindowManager) {
    const fs::path sound = folder_ / "sound.raw";
    start_display(1280, 1024);
    ASSERT_NO_FATAL_FAILURE(start_veludra(
        {"--scale", "1"}, {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", sound.string()}}));
    const Image menu = headless_screen("");
    expect_window_shows(menu, "the menu");
    const std::optional<XClient::Geometry> before = client_->geometry(window_);
    ASSERT_TRUE(before);

    for (int round = 1; round <= 2; ++round) {
        const std::string pass = round == 1 ? "" : " the second time";
        type({"F11"});
        expect_window_shows(placed(scaled(menu, 2), 1280, 1024, 0, 32), "the menu on the full screen" + pass);
        EXPECT_EQ(client_->geometry(window_), (XClient::Geometry{0, 0, 1280, 1024}));
        type({"alt+Return"});
        expect_window_shows(menu, "the menu back in its window" + pass);
        EXPECT_EQ(client_->geometry(window_), before);
    }

    type({"Down"});
    expect_window_shows(headless_screen("down"), "the menu after F11, Alt+Enter and cursor down");
    EXPECT_FALSE(fs::exists(sound)) << "the program heard F11 or Alt+Enter and beeped";
}

// A 1024 x 768 projector: no whole factor above 1 fits, so the full screen
// shows the area scaling, filling the display; with a window manager, which
// makes the window full screen itself, and without one.
class FullScreenAt1024x768 : public WindowTest, public ::testing::WithParamInterface<bool> {};

TEST_P(FullScreenAt1024x768, FillsTheDisplayWithTheAreaScaling) {
    start_display(1024, 768);
    if (GetParam()) {
        ASSERT_NO_FATAL_FAILURE(start_window_manager());
    }
    ASSERT_NO_FATAL_FAILURE(start_veludra({}));
    const Image menu = headless_screen("");
    expect_window_shows_by_area(menu, {960, 720, 0, 0, 960, 720}, "the menu in its window");
    type({"F11"});
    expect_window_shows_by_area(menu, {1024, 768, 0, 0, 1024, 768}, "the menu on the full screen");
    type({"F11"});
    expect_window_shows_by_area(menu, {960, 720, 0, 0, 960, 720}, "the menu back in its window");
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, FullScreenAt1024x768, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("openbox") : std::string("none");
                         });

TEST_F(WindowTest, StartsOnTheFullScreenWhenAskedTo) {
    start_display(1024, 768);
    ASSERT_NO_FATAL_FAILURE(start_veludra({"--fullscreen"}));
    const Image menu = headless_screen("");
    expect_window_shows_by_area(menu, {1024, 768, 0, 0, 1024, 768}, "the menu on the full screen");
    type({"F11"});
    expect_window_shows_by_area(menu, {960, 720, 0, 0, 960, 720}, "the menu in a window");
}

// --scaling whole keeps the full screen's picture at whole factors: 640 x 480
// in the middle of 1024 x 768.
TEST_F(WindowTest, WholeScalingLeavesBarsOnTheFullScreen) {
    start_display(1024, 768);
    ASSERT_NO_FATAL_FAILURE(start_veludra({"--fullscreen", "--scaling", "whole"}));
    const Image menu = headless_screen("");
    expect_window_shows(placed(menu, 1024, 768, 192, 144), "the menu on the full screen at 1:1");
}

// In a window the sharp scaling, when asked for, fills the window's size.
TEST_F(WindowTest, SharpScalingFillsAResizedWindow) {
    start_display(1280, 1024);
    ASSERT_NO_FATAL_FAILURE(start_veludra({"--scale", "1", "--scaling", "sharp"}));
    const Image menu = headless_screen("");
    expect_window_shows(menu, "the menu");
    client_->place(window_, 0, 0, 1000, 700);
    // 700 rows take 933 columns at 4:3, centred in 1000.
    expect_window_shows_sharply(menu, {1000, 700, 33, 0, 933, 700}, "the menu in a 1000 x 700 window");
}

TEST_F(WindowTest, NeverAsksForLessThan640x480) {
    start_display();
    ASSERT_NO_FATAL_FAILURE(start_veludra({"--scale", "1"}));
    EXPECT_EQ(client_->minimum_size(window_), (std::pair{640, 480}));
}

// A window manager keeps the window at its minimum size.
TEST_F(WindowTest, AWindowManagerCannotMakeItSmallerThan640x480) {
    start_display();
    ASSERT_NO_FATAL_FAILURE(start_window_manager());
    ASSERT_NO_FATAL_FAILURE(start_veludra({"--scale", "1"}));
    const Image menu = headless_screen("");
    expect_window_shows(menu, "the menu");
    Child xdotool({xdotool_program_->string(), "windowsize", std::to_string(window_), "320", "240"},
                  {{"DISPLAY", server_->display_name()}}, folder_ / "xdotool.out", folder_ / "xdotool.err");
    ASSERT_EQ(xdotool.wait(), 0);
    expect_window_shows(menu, "the menu after asking for 320 x 240");
}

// Forced smaller by a client with no window manager to stop it, the window
// shows the screen at 1:1, centred and cut, never with rows dropped.
TEST_F(WindowTest, AWindowForcedSmallerShowsTheScreenUnscaledAndCut) {
    start_display();
    ASSERT_NO_FATAL_FAILURE(start_veludra({"--scale", "1"}));
    const Image menu = headless_screen("");
    expect_window_shows(menu, "the menu");
    client_->place(window_, 0, 0, 320, 240);
    Image middle{320, 240, {}};
    for (int y = 120; y < 360; ++y) {
        for (int x = 160; x < 480; ++x) middle.pixels.push_back(menu.at(x, y));
    }
    expect_window_shows(middle, "the middle of the menu in a 320 x 240 window");
}

TEST_F(WindowTest, AScaleLargerThanTheDisplayIsLoweredWithANote) {
    start_display(1280, 1024);
    ASSERT_NO_FATAL_FAILURE(start_veludra({"--scale", "16"}));
    expect_window_shows(scaled(headless_screen(""), 2), "the menu at scale 2");
    EXPECT_EQ(read_text(folder_ / "veludra.err"), "veludra: --scale 16 does not fit the display; using --scale 2\n");
}

// Started with standard error closed, the note must not go into whatever
// took descriptor 2 (the display's connection): the window appears as usual
// and SIGTERM still ends the program.
TEST_F(WindowTest, WithStandardErrorClosedTheNoteGoesNowhereAndTheWindowWorks) {
    start_display(1280, 1024);
    ASSERT_NO_FATAL_FAILURE(start_veludra({"--scale", "16"}, {}, Stderr::closed));
    expect_window_shows(scaled(headless_screen(""), 2), "the menu at scale 2");
    ASSERT_EQ(::kill(veludra_->pid(), SIGTERM), 0);
    EXPECT_EQ(veludra_->wait(), 0);
}

TEST_F(WindowTest, TheTitleNamesTheLessonAndTheKeys) {
    start_display();
    ASSERT_NO_FATAL_FAILURE(start_veludra({"--scale", "1"}));
    expect_title("Veludra: Esc fine, F11 schermo intero", "at the menu");
    type({"Down", "Return"});
    expect_title("Veludra: 1° criterio, Esc menu, Pause pausa, F11 schermo intero", "in the first criterion");
    type({"Escape"});
    expect_window_shows(headless_screen("down"), "the menu again");
    expect_title("Veludra: Esc fine, F11 schermo intero", "back at the menu");
}

// The second item's construction starts with its blue base line and then
// moves its angles for many seconds.
bool shows_blue(XClient& client, ::Window window) {
    const std::optional<Image> shown = client.capture(window);
    return shown && std::find(shown->pixels.begin(), shown->pixels.end(), 0x0000AAu) != shown->pixels.end();
}

class PauseKey : public WindowTest, public ::testing::WithParamInterface<std::string> {};

// Paused, the animation stands still for as long as the test watches it (a
// second, in which it would move its angle a step at least), and goes on
// when the key is pressed again.
TEST_P(PauseKey, HoldsTheAnimationUntilPressedAgain) {
    start_display();
    ASSERT_NO_FATAL_FAILURE(start_veludra({"--scale", "1"}));
    type({"Down", "Return", "space"});
    ASSERT_TRUE(poll_until([&] { return shows_blue(*client_, window_); })) << "the construction did not start";
    type({GetParam()});
    expect_title("Veludra: 1° criterio in pausa, Pause riprende", "paused");
    const std::optional<Image> held = client_->capture(window_);
    ASSERT_TRUE(held);
    EXPECT_FALSE(poll_until(
        [&] {
            const std::optional<Image> now = client_->capture(window_);
            return now && pixels_differing(*now, *held) != 0;
        },
        1s))
        << "the picture moved while paused";
    type({GetParam()});
    // Going on with the animation, the title says how to leave it at once.
    expect_title("Veludra: 1° criterio, Maiusc+Esc o Menu esce subito, Pause pausa", "going on");
    EXPECT_TRUE(poll_until([&] {
        const std::optional<Image> now = client_->capture(window_);
        return now && pixels_differing(*now, *held) != 0;
    })) << "the construction did not go on";
}

INSTANTIATE_TEST_SUITE_P(Keys, PauseKey, ::testing::Values("Pause", "ctrl+p"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return info.param == "Pause" ? std::string("Pause") : std::string("CtrlP");
                         });

class BackToMenuKey : public WindowTest, public ::testing::WithParamInterface<std::string> {};

// From the middle of an animation, with keys waiting that would otherwise
// go on through the lesson (and beep at the menu), straight to the menu with
// the lesson's item highlighted; the waiting keys are gone.
TEST_P(BackToMenuKey, LeavesTheLessonAtOnceAndDropsTheWaitingKeys) {
    const fs::path sound = folder_ / "sound.raw";
    start_display();
    ASSERT_NO_FATAL_FAILURE(start_veludra(
        {"--scale", "1"}, {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", sound.string()}}));
    type({"Down", "Return", "space"});
    ASSERT_TRUE(poll_until([&] { return shows_blue(*client_, window_); })) << "the construction did not start";
    type({"x", "x", "x", GetParam()});
    expect_window_shows(headless_screen("down"), "the menu with the first criterion highlighted");
    expect_title("Veludra: Esc fine, F11 schermo intero", "back at the menu");
    type({"Down"});
    expect_window_shows(headless_screen("down down"), "the menu after cursor down");
    EXPECT_FALSE(fs::exists(sound)) << "keys typed before leaving reached the menu";
}

INSTANTIATE_TEST_SUITE_P(Keys, BackToMenuKey, ::testing::Values("shift+Escape", "ctrl+Escape"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return info.param == "shift+Escape" ? std::string("ShiftEsc") : std::string("CtrlEsc");
                         });

// The picture's name comes from the local time; the test takes every name of
// the next minute first, so the program must pick the -2 name and leave the
// others as they were.
TEST_F(WindowTest, F12SavesTheScreenAsAPngWithoutOverwritingAnything) {
    const fs::path pictures = folder_ / "Immagini";
    fs::create_directory(pictures);
    const fs::path sound = folder_ / "sound.raw";
    std::vector<fs::path> taken;
    const std::time_t now = std::time(nullptr);
    for (std::time_t second = now - 1; second < now + 60; ++second) {
        std::tm local{};
        ::localtime_r(&second, &local);
        char name[64];
        std::strftime(name, sizeof name, "veludra-%Y%m%d-%H%M%S.png", &local);
        taken.push_back(pictures / name);
        std::ofstream(taken.back()) << "old";
    }
    start_display();
    ASSERT_NO_FATAL_FAILURE(start_veludra({"--scale", "1"}, {{"XDG_PICTURES_DIR", pictures.string()},
                                                             {"SDL_AUDIODRIVER", "disk"},
                                                             {"SDL_DISKAUDIOFILE", sound.string()}}));
    const Image menu = headless_screen("");
    expect_window_shows(menu, "the menu");
    type({"F12"});

    std::vector<fs::path> made;
    ASSERT_TRUE(poll_until([&] {
        made.clear();
        for (const auto& entry : fs::directory_iterator(pictures)) {
            if (std::find(taken.begin(), taken.end(), entry.path()) == taken.end()) made.push_back(entry.path());
        }
        return !made.empty();
    })) << "no picture saved";
    ASSERT_EQ(made.size(), 1u);
    EXPECT_TRUE(std::regex_match(made[0].filename().string(), std::regex(R"(veludra-\d{8}-\d{6}-2\.png)")))
        << made[0];
    for (const fs::path& old : taken) EXPECT_EQ(read_text(old), "old") << old;

    const std::optional<DecodedPng> picture = decode_png(read_bytes(made[0]));
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->width, 640u);
    ASSERT_EQ(picture->height, 480u);
    ASSERT_EQ(picture->palette.size(), 16u);
    Image saved{640, 480, {}};
    for (const std::uint8_t index : picture->pixels) saved.pixels.push_back(picture->palette.at(index));
    EXPECT_EQ(pixels_differing(saved, menu), 0u);

    expect_title("Veludra: schermata salvata in " + made[0].string(), "after F12");
    type({"Down"});
    expect_window_shows(headless_screen("down"), "the menu after F12 and cursor down");
    EXPECT_FALSE(fs::exists(sound)) << "the program heard F12 and beeped";
}

// Another client destroying the window, or the X server going away, at the
// menu (waiting for an event) or in an animation (reading the clock): one
// line of our own and status 1, without Xlib's report.
struct LossCase {
    bool kill_server;
    bool animating;
};

class DisplayLost : public WindowTest, public ::testing::WithParamInterface<LossCase> {};

TEST_P(DisplayLost, EndsWithOneLineAndStatusOne) {
    const LossCase& c = GetParam();
    start_display();
    ASSERT_NO_FATAL_FAILURE(start_veludra({"--scale", "1"}));
    expect_window_shows(headless_screen(""), "the menu");
    if (c.animating) {
        type({"Down", "Return", "space"});
        ASSERT_TRUE(poll_until([&] { return shows_blue(*client_, window_); })) << "the construction did not start";
    }
    if (c.kill_server) {
        client_.reset();
        server_->kill();
    } else {
        client_->destroy(window_);
    }
    const std::optional<int> status = veludra_->wait();
    ASSERT_TRUE(status.has_value()) << "veludra did not end";
    EXPECT_EQ(*status, 1);
    EXPECT_EQ(read_text(folder_ / "veludra.err"), "veludra: the display was lost\n");
}

INSTANTIATE_TEST_SUITE_P(Ways, DisplayLost,
                         ::testing::Values(LossCase{false, false}, LossCase{false, true}, LossCase{true, false},
                                           LossCase{true, true}),
                         [](const ::testing::TestParamInfo<LossCase>& info) {
                             return std::string(info.param.kill_server ? "ServerKilled" : "WindowDestroyed") +
                                    (info.param.animating ? "InAnAnimation" : "AtTheMenu");
                         });

// Run from its build folder, veludra has no installed icon beside it and
// draws its own; installed, it shows the installed one (here a test pattern,
// so that the two cannot be mistaken for each other).
TEST_F(WindowTest, TheIconIsTheInstalledOneWhenThereIsOneElseItsOwn) {
    start_display();
    ASSERT_NO_FATAL_FAILURE(start_veludra({"--scale", "1"}));
    // The icon is set just after the window appears.
    std::optional<std::pair<int, std::vector<std::uint32_t>>> icon;
    ASSERT_TRUE(poll_until([&] { return (icon = client_->icon(window_)).has_value(); })) << "the window has no icon";
    EXPECT_EQ(icon->first, 64);
    EXPECT_TRUE(icon->second == draw_icon(64)) << "not the icon the program draws";
    type({"Escape"});
    expect_exit_status_zero();

    // A prefix laid out as an install lays it: the program and its module
    // in their folder, a link to the program in bin/.
    const fs::path prefix = folder_ / "prefix";
    const fs::path program_folder = prefix / program_dir;
    fs::create_directories(prefix / "bin");
    fs::create_directories(program_folder);
    const fs::path icons = prefix / "share/icons/hicolor/64x64/apps";
    fs::create_directories(icons);
    fs::copy_file(VELUDRA_BINARY, program_folder / "veludra");
    fs::copy_file(fs::path(VELUDRA_BINARY).parent_path() / "veludra-window.so", program_folder / "veludra-window.so");
    fs::create_symlink(fs::relative(program_folder / "veludra", prefix / "bin"), prefix / "bin/veludra");
    std::vector<std::uint32_t> pattern(64 * 64);
    for (std::size_t i = 0; i < pattern.size(); ++i) pattern[i] = 0xFF000000u | std::uint32_t(i * 2654435761u >> 8);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 64;
    image.height = 64;
    image.format = PNG_FORMAT_BGRA;  // 0xAARRGGBB words on this little-endian machine
    ASSERT_NE(png_image_write_to_file(&image, (icons / (std::string(app_id) + ".png")).c_str(), 0, pattern.data(),
                                      64 * 4, nullptr),
              0);

    std::vector<std::string> arguments{(prefix / "bin/veludra").string(), "--scale", "1"};
    veludra_.emplace(arguments, window_environment(), folder_ / "veludra.out", folder_ / "veludra.err",
                     folder_.path());
    std::optional<::Window> found;
    ASSERT_TRUE(poll_until([&] { return (found = client_->window_of(veludra_->pid())).has_value(); }));
    window_ = *found;
    ASSERT_TRUE(poll_until([&] { return (icon = client_->icon(window_)).has_value(); }))
        << "the installed program's window has no icon";
    EXPECT_EQ(icon->first, 64);
    EXPECT_TRUE(icon->second == pattern) << "not the installed icon";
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
// A session recorded in the window (--record) and replayed headless from its
// key file gives the very screen the window showed; the file is written when
// the window is closed.
TEST_F(WindowTest, ARecordedSessionReplaysHeadlessToTheSameScreen) {
    start_display();
    ASSERT_NO_FATAL_FAILURE(start_veludra({"--scale", "1", "--speed", "8", "--record", "class.keys"}));
    expect_window_shows(headless_screen(""), "the menu");
    type({"Down", "Down", "Up", "Return", "space"});
    // At speed 8 the construction is built in a few seconds.
    expect_window_shows(headless_screen("down down up enter x"), "the two-sides construction");
    const std::optional<Image> shown = client_->capture(window_);
    ASSERT_TRUE(shown.has_value());
    client_->ask_to_close(window_);
    expect_exit_status_zero();

    const std::string keys = read_text(folder_ / "class.keys");
    EXPECT_TRUE(keys.starts_with("# ")) << keys;
    EXPECT_TRUE(untimed(keys).ends_with("\ndown\ndown\nup\nenter\nspace\n")) << keys;
    Child replay({VELUDRA_BINARY, "--headless", "--keys-file", "class.keys", "--screenshot", "replay.png"}, {},
                 folder_ / "replay.out", folder_ / "replay.err", folder_.path());
    ASSERT_EQ(replay.wait(), 0) << read_text(folder_ / "replay.err");
    EXPECT_EQ(pixels_differing(*shown, screenshot(folder_ / "replay.png", "the replay")), 0);
}

// Shift+Esc in the middle of a construction is in the record too, where it
// came, so the replay leaves the lesson as the class saw it leave.
TEST_F(WindowTest, ARecordedLeaveReplaysToTheSameMenu) {
    start_display();
    ASSERT_NO_FATAL_FAILURE(start_veludra({"--scale", "1", "--record", "left.keys"}));
    expect_window_shows(headless_screen(""), "the menu");
    type({"Down", "Return", "space"});
    ASSERT_TRUE(poll_until([&] { return shows_blue(*client_, window_); })) << "the construction did not start";
    // Keys typed before the leave is acted on are dropped with the lesson's
    // own, so the next key waits for the menu.
    type({"shift+Escape"});
    expect_window_shows(headless_screen("down"), "the menu, left for at once");
    type({"Down"});
    expect_window_shows(headless_screen("down down"), "the menu, one item further");
    client_->ask_to_close(window_);
    expect_exit_status_zero();

    EXPECT_TRUE(untimed(read_text(folder_ / "left.keys")).ends_with("\ndown\nenter\nspace\nmenu\ndown\n"))
        << read_text(folder_ / "left.keys");
    Child replay({VELUDRA_BINARY, "--headless", "--keys-file", "left.keys", "--screenshot", "replay.png"}, {},
                 folder_ / "replay.out", folder_ / "replay.err", folder_.path());
    ASSERT_EQ(replay.wait(), 0) << read_text(folder_ / "replay.err");
    EXPECT_EQ(pixels_differing(headless_screen("down down"), screenshot(folder_ / "replay.png", "the replay")), 0);
}

// A display lost in the middle of a lesson still leaves the keys read until
// then in the record.
TEST_F(WindowTest, ARecordSurvivesTheDisplayLost) {
    start_display();
    ASSERT_NO_FATAL_FAILURE(start_veludra({"--scale", "1", "--record", "lost.keys"}));
    expect_window_shows(headless_screen(""), "the menu");
    type({"Down", "Return", "space"});
    ASSERT_TRUE(poll_until([&] { return shows_blue(*client_, window_); })) << "the construction did not start";
    client_.reset();
    server_->kill();
    const std::optional<int> status = veludra_->wait();
    ASSERT_TRUE(status.has_value()) << "veludra did not end";
    EXPECT_EQ(*status, 1);
    EXPECT_EQ(read_text(folder_ / "veludra.err"), "veludra: the display was lost\n");
    EXPECT_TRUE(untimed(read_text(folder_ / "lost.keys")).ends_with("\ndown\nenter\nspace\n"));
}

// Page Up and Ctrl+Z step back, mid-animation too, to the screen of the
// headless run of the keys that remain; Ctrl+Y presses the key again.
TEST_F(WindowTest, PageUpAndCtrlZStepBackAndCtrlYStepsForward) {
    start_display();
    ASSERT_NO_FATAL_FAILURE(start_veludra({"--scale", "1", "--speed", "8"}));
    expect_window_shows(headless_screen(""), "the menu");
    type({"Down", "Return", "space"});
    ASSERT_TRUE(poll_until([&] { return shows_blue(*client_, window_); })) << "the construction did not start";
    type({"Prior"});
    expect_window_shows(headless_screen("down enter"), "back from the middle of the animation");
    type({"space"});
    expect_window_shows(headless_screen("down enter space"), "the construction built");
    type({"ctrl+z"});
    expect_window_shows(headless_screen("down enter"), "back from the built construction");
    type({"ctrl+y"});
    expect_window_shows(headless_screen("down enter space"), "the build stepped forward again");
    type({"ctrl+z"});
    expect_window_shows(headless_screen("down enter"), "back from the build again");
    type({"ctrl+z"});
    expect_window_shows(headless_screen("down"), "back to the menu");
    type({"ctrl+z"});
    expect_window_shows(headless_screen(""), "back to the menu at the start");
    type({"Down"});
    expect_window_shows(headless_screen("down"), "a key after the steps back");
    type({"ctrl+y"});
    expect_window_shows(headless_screen("down"), "nothing to step forward to after a new key");
    client_->ask_to_close(window_);
    expect_exit_status_zero();
}

// Steps back typed a millisecond apart, which SDL takes for a held key's
// repeats, step back once a press, as a held Page Up goes on stepping.
TEST_F(WindowTest, StepsBackTypedInQuickSuccessionStepOnceEach) {
    start_display();
    const std::string keys = "down down down down enter x x x";
    ASSERT_NO_FATAL_FAILURE(start_veludra({"--scale", "1", "--keys", keys}));
    expect_window_shows(headless_screen(keys), "the centroid after the keys");
    type({"Prior", "Prior"});
    expect_window_shows(headless_screen("down down down down enter x"), "two steps back");
    type({"ctrl+z", "ctrl+z", "ctrl+z"});
    expect_window_shows(headless_screen("down down down"), "three more, back to the menu");
    client_->ask_to_close(window_);
    expect_exit_status_zero();
}

// --keys opens the window at the moment the keys lead to, and goes on live.
TEST_F(WindowTest, KeysOpenTheWindowAtTheirMoment) {
    start_display();
    const std::string keys = "down down down down enter x x - x";
    ASSERT_NO_FATAL_FAILURE(start_veludra({"--scale", "1", "--keys", keys, "--record", "from.keys"}));
    expect_window_shows(headless_screen(keys), "the centroid after the keys");
    type({"x"});
    expect_window_shows(headless_screen(keys + " x"), "a step on, live");
    type({"Prior"});
    expect_window_shows(headless_screen("down down down down enter x x - x"), "a step back");
    type({"Prior"});
    expect_window_shows(headless_screen("down down down down enter x x -"), "back into the given keys");
    client_->ask_to_close(window_);
    expect_exit_status_zero();
    const DecodedRecord record = read_record(folder_ / "from.keys");
    EXPECT_EQ(record.tokens, (std::vector<std::string>{"down", "down", "down", "down", "enter", "x", "x", "-", "x",
                                                       "x", "back", "back"}));
}

// The record is a journal: killed, the session leaves its keys under the
// journal's name; hung up, it ends cleanly and places the record.
TEST_F(WindowTest, ARecordIsLeftInItsJournalWhenKilledAndPlacedWhenHungUp) {
    for (const int signal : {SIGKILL, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(signal);
        start_display();
        ASSERT_NO_FATAL_FAILURE(start_veludra({"--scale", "1", "--record", "class.keys"}));
        expect_window_shows(headless_screen(""), "the menu");
        type({"Down", "Return"});
        expect_window_shows(headless_screen("down enter"), "the lesson");
        ::kill(veludra_->pid(), signal);
        const std::optional<int> status = veludra_->wait();
        ASSERT_TRUE(status.has_value());
        const fs::path placed = folder_ / "class.keys";
        const fs::path journal = folder_ / "class.keys.journal";
        if (signal == SIGKILL) {
            EXPECT_FALSE(fs::exists(placed));
            ASSERT_TRUE(fs::exists(journal));
            fs::rename(journal, placed);
        } else {
            EXPECT_EQ(*status, 0) << read_text(folder_ / "veludra.err");
            EXPECT_FALSE(fs::exists(journal));
        }
        Child replay({VELUDRA_BINARY, "--headless", "--keys-file", "class.keys", "--screenshot", "replay.png"}, {},
                     folder_ / "replay.out", folder_ / "replay.err", folder_.path());
        ASSERT_EQ(replay.wait(), 0) << read_text(folder_ / "replay.err");
        EXPECT_EQ(pixels_differing(headless_screen("down enter"), screenshot(folder_ / "replay.png", "the replay")), 0);
        fs::remove(placed);
        client_.reset();
        server_.reset();
    }
}

// The README's recipe: a session recorded in the window, the moment of the
// finished figure marked with F12, left with Esc, Esc; then the GIF and the
// worksheet from the record. The worksheet is the marked moment, and
// without the key prompt's line when asked; the GIF starts at the lesson's
// first screen, ends on the finished figure held no longer than the hold
// (3 s), and shows the lesson's keys after the wait the class saw (the
// GIF's clock counts 18.2 Hz ticks: within 1 % or half a tick).
TEST_F(WindowTest, TheTeachersRecipeGivesTheFigureInTheWorksheetAndAtTheGifsEnd) {
    start_display();
    ASSERT_NO_FATAL_FAILURE(start_veludra({"--scale", "1", "--speed", "8", "--record", "lesson.keys"}));
    expect_window_shows(headless_screen(""), "the menu");
    type({"Return"});
    const Image lesson = headless_screen("enter");
    expect_window_shows(lesson, "the lesson");
    type({"space"});
    const Image figure = headless_screen("enter space");
    expect_window_shows(figure, "the finished figure");
    type({"F12", "Escape"});
    expect_window_shows(headless_screen("enter space esc"), "the menu again");
    type({"Escape"});
    expect_exit_status_zero();

    const DecodedRecord record = read_record(folder_ / "lesson.keys");
    EXPECT_EQ(record.tokens, (std::vector<std::string>{"enter", "space", "mark", "esc", "esc"}));
    Child gif({VELUDRA_BINARY, "--headless", "--keys-file", "lesson.keys", "--gif", "lesson.gif"}, {},
              folder_ / "gif.out", folder_ / "gif.err", folder_.path());
    ASSERT_EQ(gif.wait(), 0) << read_text(folder_ / "gif.err");
    Child sheet({VELUDRA_BINARY, "--headless", "--keys-file", "lesson.keys", "--screenshot", "sheet.png"}, {},
                folder_ / "sheet.out", folder_ / "sheet.err", folder_.path());
    ASSERT_EQ(sheet.wait(), 0) << read_text(folder_ / "sheet.err");
    EXPECT_EQ(pixels_differing(figure, screenshot(folder_ / "sheet.png", "the worksheet")), 0);
    Child bare({VELUDRA_BINARY, "--headless", "--keys-file", "lesson.keys", "--screenshot", "bare.png", "--no-prompt"},
               {}, folder_ / "bare.out", folder_ / "bare.err", folder_.path());
    ASSERT_EQ(bare.wait(), 0) << read_text(folder_ / "bare.err");
    const Image worksheet = screenshot(folder_ / "bare.png", "the worksheet without the prompt");
    ASSERT_EQ(worksheet.pixels.size(), figure.pixels.size());
    // Above the key prompt's row, the figure; the row itself blank.
    constexpr std::size_t prompt_row_from = 29 * 16 * 640;
    EXPECT_TRUE(std::equal(figure.pixels.begin(), figure.pixels.begin() + prompt_row_from, worksheet.pixels.begin()));
    EXPECT_TRUE(std::any_of(figure.pixels.begin() + prompt_row_from, figure.pixels.end(),
                            [](std::uint32_t rgb) { return rgb != 0; }));
    EXPECT_TRUE(std::all_of(worksheet.pixels.begin() + prompt_row_from, worksheet.pixels.end(),
                            [](std::uint32_t rgb) { return rgb == 0; }))
        << "the key prompt's line is left in the worksheet";

    const std::optional<testing::DecodedGif> decoded = testing::decode_gif(read_bytes(folder_ / "lesson.gif"));
    ASSERT_TRUE(decoded.has_value());
    ASSERT_FALSE(decoded->frames.empty());
    testing::GifCompositor first(*decoded);
    ASSERT_TRUE(first.draw(decoded->frames.front()));
    int differing_first = 0;
    int differing_from_menu = 0;
    const Image menu = headless_screen("");
    for (std::size_t p = 0; p < lesson.pixels.size(); ++p) {
        differing_first += decoded->palette.at(first.pixels()[p]) != lesson.pixels[p];
        differing_from_menu += decoded->palette.at(first.pixels()[p]) != menu.pixels[p];
    }
    EXPECT_GT(differing_from_menu, 0) << "the GIF starts at the menu";
    // A frame is a tick of the program's clock: the lesson's first screen
    // has one unless Space came within half a tick of it (a quick machine
    // running this test), when the replay takes both in one tick and the
    // GIF starts one tick into the building.
    ASSERT_GE(record.waits_s.size(), 2U);
    if (ticks_of_seconds(record.waits_s[1]) >= 1) {
        EXPECT_EQ(differing_first, 0) << "the GIF's first frame is not the lesson's first screen";
    }
    EXPECT_LE(decoded->frames.back().delay, 300) << "the finished figure is held longer than the hold";
    testing::GifCompositor last(*decoded);
    for (const testing::GifFrame& frame : decoded->frames) ASSERT_TRUE(last.draw(frame));
    // The figure as the lesson left it: only the key prompt's marker
    // (row 30, column 56) is wiped.
    int differing = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const bool in_marker = x >= 55 * 8 && x < 56 * 8 && y >= 29 * 16;
            const std::uint32_t rgb = decoded->palette.at(last.pixels()[std::size_t(y) * 640 + std::size_t(x)]);
            if (!in_marker && rgb != figure.pixels[std::size_t(y) * 640 + std::size_t(x)]) ++differing;
        }
    }
    EXPECT_EQ(differing, 0) << "the GIF's last frame is not the finished figure";
    // Each recorded wait in the lesson is a frame's delay: the screen the key
    // came to. The menu's before it is no frame, and the finished figure's,
    // before Esc, is the last frame's, held for the hold alone.
    ASSERT_EQ(record.waits_s.size(), 4u);
    for (const double wait_s : {record.waits_s[1]}) {
        const double tolerance_s = std::max(wait_s * 0.01, 0.5 / 18.2);
        const bool found = std::ranges::any_of(decoded->frames, [&](const testing::GifFrame& frame) {
            return std::abs(frame.delay / 100.0 - wait_s) <= tolerance_s;
        });
        EXPECT_TRUE(found || wait_s < 0.03) << "no frame lasts the " << wait_s << " s the class waited";
    }
}

// Without a display the program says so in one line and ends; a named
// display that nobody answers on is not "no display": the message names it,
// so that the teacher knows what to start or to change.
TEST(WindowWithoutDisplay, SaysWhyInOneLineAndEndsWithStatusOne) {
    struct Case {
        std::optional<std::string> display;
        std::string reason;
    };
    const Case cases[] = {
        {std::nullopt, "(no display: "},
        {":4917", "(the display \":4917\" cannot be reached)"},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        Child veludra({VELUDRA_BINARY},
                      {{"DISPLAY", c.display},
                       {"WAYLAND_DISPLAY", std::nullopt},
                       {"SDL_VIDEODRIVER", std::nullopt},
                       {"SDL_AUDIODRIVER", "dummy"}},
                      folder / "out", folder / "err", folder.path());
        const std::optional<int> status = veludra.wait();
        ASSERT_TRUE(status.has_value()) << "veludra did not end";
        EXPECT_EQ(*status, 1);
        const std::string err = read_text(folder / "err");
        EXPECT_TRUE(err.starts_with("veludra: cannot open a window " + c.reason)) << err;
        EXPECT_TRUE(err.ends_with("); without a display, run veludra --headless --keys \"KEYS\"\n")) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
}

}  // namespace
}  // namespace veludra

namespace veludra {
namespace {

// A lesson driven by clicks alone, as a finger on an interactive whiteboard
// drives it: an item of the menu, the picture to go on, the bar's "Menu" to
// leave at once. The record holds the keys those clicks stand for, and
// replays headless to the screen the window came back to.
struct PointerCase {
    int display_width;
    int display_height;
    bool fullscreen;
    bool window_manager;
};

void PrintTo(const PointerCase& c, std::ostream* out) {
    *out << c.display_width << "x" << c.display_height << (c.fullscreen ? " full screen" : " window")
         << (c.window_manager ? " openbox" : "");
}

class PointerSession : public WindowTest, public ::testing::WithParamInterface<PointerCase> {};

TEST_P(PointerSession, ClicksAloneDriveALessonAndTheRecordReplays) {
    const PointerCase& c = GetParam();
    start_display(c.display_width, c.display_height);
    if (c.window_manager) {
        ASSERT_NO_FATAL_FAILURE(start_window_manager());
    }
    std::vector<std::string> options{"--speed", "8", "--record", "touch.keys"};
    if (c.fullscreen) {
        options.push_back("--fullscreen");
    } else {
        options.insert(options.end(), {"--scale", "1"});
    }
    ASSERT_NO_FATAL_FAILURE(start_veludra(options));
    // The window a bar's height taller than the screen, so that the
    // letterbox holds the bar while a lesson waits for a key.
    const PixelSize area = c.fullscreen ? PixelSize{c.display_width, c.display_height} : PixelSize{640, 608};
    if (!c.fullscreen) {
        ASSERT_NO_FATAL_FAILURE(resize_window(area.width, area.height, headless_screen("")));
    }
    ASSERT_TRUE(poll_until([&] {
        const std::optional<Image> shown = client_->capture(window_);
        return shown && shown->width == area.width && shown->height == area.height;
    })) << "the window never reached " << area.width << " x " << area.height;
    const PixelRect picture = picture_rect(area, Scaling::area);

    // The second item's line, row 10.
    const std::vector<BarButton> menu_bar{BarButton::up,      BarButton::down,    BarButton::start,
                                          BarButton::quit,    BarButton::back,    BarButton::forward,
                                          BarButton::palette, BarButton::fullscreen};
    ASSERT_NO_FATAL_FAILURE(click_screen(picture, 320, 9 * 16 + 8, menu_bar));
    expect_title("Veludra: 1° criterio, Esc menu, Pause pausa, F11 schermo intero", "the lesson chosen by a click");
    ASSERT_NO_FATAL_FAILURE(click_screen(picture, 320, 240, {}));
    // For the README (scripts/make-pictures): the full screen with its bar
    // and the lesson's hint, as the class sees it.
    if (const char* pictures = std::getenv("VELUDRA_PICTURES"); pictures != nullptr && c.fullscreen &&
                                                                 !c.window_manager) {
        std::optional<Image> shown;
        ASSERT_TRUE(poll_until([&] {
            shown = client_->capture(window_);
            return shown && std::count(shown->pixels.begin(), shown->pixels.end(), 0x55FFFFu) > 0;
        }));
        std::ofstream out(fs::path(pictures) / "window-fullscreen.ppm", std::ios::binary);
        out << "P6\n" << shown->width << ' ' << shown->height << "\n255\n";
        for (const std::uint32_t pixel : shown->pixels) {
            out.put(char(pixel >> 16 & 255)).put(char(pixel >> 8 & 255)).put(char(pixel & 255));
        }
    }
    // The bar in the letterbox, brought by a click in its place; its
    // "Menu" leaves the construction.
    const std::vector<BarButton> bar{BarButton::go_on,   BarButton::menu,    BarButton::pause,
                                     BarButton::back,    BarButton::forward, BarButton::palette,
                                     BarButton::fullscreen};
    const BarLayout layout = lay_out_bar(area, picture, bar);
    ASSERT_EQ(layout.buttons.size(), bar.size());
    ASSERT_FALSE(covers(layout, picture));
    const PixelRect& menu_button = layout.buttons[1];
    bar_picture_ = picture;
    ASSERT_NO_FATAL_FAILURE(click(menu_button.x + menu_button.width / 2, menu_button.y + menu_button.height / 2, bar));
    expect_title("Veludra: Esc fine, F11 schermo intero", "back at the menu");
    const Image menu = headless_screen("down");
    if (!c.fullscreen) {
        // Once the bar has faded and the hint gone, the window is the screen.
        expect_window_shows(placed(menu, area.width, area.height, picture.x, picture.y), "the menu, the bar gone");
    }
    client_->ask_to_close(window_);
    expect_exit_status_zero();

    const std::string keys = untimed(read_text(folder_ / "touch.keys"));
    EXPECT_TRUE(keys.ends_with("\ndown\nenter\nspace\nmenu\n")) << keys;
    Child replay({VELUDRA_BINARY, "--headless", "--keys-file", "touch.keys", "--screenshot", "replay.png"}, {},
                 folder_ / "replay.out", folder_ / "replay.err", folder_.path());
    ASSERT_EQ(replay.wait(), 0) << read_text(folder_ / "replay.err");
    EXPECT_EQ(pixels_differing(menu, screenshot(folder_ / "replay.png", "the replay")), 0);
}

INSTANTIATE_TEST_SUITE_P(Displays, PointerSession,
                         ::testing::Values(PointerCase{1280, 1024, false, false}, PointerCase{1920, 1080, true, false},
                                           PointerCase{1920, 1080, true, true}),
                         [](const ::testing::TestParamInfo<PointerCase>& info) {
                             return std::string(info.param.fullscreen ? "FullScreen" : "Window") +
                                    (info.param.window_manager ? "Openbox" : "Alone");
                         });

// The notices and the bar are in the window and never in F12's picture: in
// a window the screen's size the hint of the keys is in the title alone,
// never over the menu; a click in the bar's place brings the bar, and the
// saved picture is the headless screen.
TEST_F(WindowTest, TheHintAndTheBarAreInTheWindowAndNotInTheSavedPicture) {
    const fs::path pictures = folder_ / "Immagini";
    fs::create_directory(pictures);
    start_display();
    ASSERT_NO_FATAL_FAILURE(start_veludra({"--scale", "1"}, {{"XDG_PICTURES_DIR", pictures.string()}}));
    const Image menu = headless_screen("");
    expect_window_shows(menu, "the menu with no hint over it");
    expect_title(window_title("", {}), "the keys in the title");
    std::optional<Image> shown;
    // A click below the last item does nothing but bring the bar.
    const std::vector<BarButton> bar{BarButton::up,   BarButton::down,    BarButton::start,   BarButton::quit,
                                     BarButton::back, BarButton::forward, BarButton::palette, BarButton::fullscreen};
    ASSERT_NO_FATAL_FAILURE(click(320, 400, bar));
    const BarLayout layout = lay_out_bar({640, 480}, {0, 0, 640, 480}, bar);
    ASSERT_EQ(layout.buttons.size(), bar.size());
    ASSERT_TRUE(poll_until([&] {
        shown = client_->capture(window_);
        return shown && shown->at(layout.buttons[0].x, layout.buttons[0].y) == 0x55FFFFu;
    })) << "no bar after a click";
    type({"F12"});
    std::optional<fs::path> made;
    ASSERT_TRUE(poll_until([&] {
        for (const auto& entry : fs::directory_iterator(pictures)) made = entry.path();
        return made.has_value();
    })) << "no picture saved";
    // The note where it went is over the window too, once written whole.
    EXPECT_TRUE(poll_until([&] {
        const std::optional<DecodedPng> picture = decode_png(read_bytes(*made));
        if (!picture) return false;
        Image saved{int(picture->width), int(picture->height), {}};
        for (const std::uint8_t index : picture->pixels) saved.pixels.push_back(picture->palette.at(index));
        return pixels_differing(saved, menu) == 0;
    })) << "the saved picture is not the screen alone";
    // The bar's Down moves the highlight as the cursor key does.
    ASSERT_NO_FATAL_FAILURE(click(layout.buttons[1].x + 4, layout.buttons[1].y + 4));
    expect_window_shows(headless_screen("down"), "the menu after the bar's Down, the bar gone");
}

}  // namespace
}  // namespace veludra

namespace veludra {
namespace {

// The projector's colours in the window are the headless picture's in the
// same palette: the host converts the same colour numbers another way.
TEST_F(WindowTest, TheProjectorPaletteShowsWhatTheHeadlessPictureShows) {
    start_display();
    ASSERT_NO_FATAL_FAILURE(start_veludra({"--scale", "1", "--palette", "projector"}));
    Child run({VELUDRA_BINARY, "--headless", "--keys", "down", "--palette", "projector", "--screenshot", "p.png"}, {},
              folder_ / "headless.out", folder_ / "headless.err", folder_.path());
    ASSERT_EQ(run.wait(), 0) << read_text(folder_ / "headless.err");
    const Image expected = screenshot(folder_ / "p.png", "the projector's picture");
    EXPECT_NE(pixels_differing(expected, headless_screen("down")), 0);
    type({"Down"});
    expect_window_shows(expected, "the menu in the projector's colours");
}

}  // namespace
}  // namespace veludra

namespace veludra {
namespace {

// The interactive scenarios shared with the page's test
// (tests/scenarios/interactive.json): each row's steps in the window must
// come to the screen of the headless run of its keys, and the record the
// window keeps must replay to that screen too, so what the live host did
// nothing with left nothing in it. A table that cannot be read is one row
// that fails with the reason.
struct ScenarioRow {
    InteractiveScenario scenario;
    std::string unreadable;
};

void PrintTo(const ScenarioRow& row, std::ostream* out) { *out << row.scenario.name; }

std::vector<ScenarioRow> scenario_rows() {
    std::vector<ScenarioRow> rows;
    try {
        for (InteractiveScenario& scenario : read_scenario_table(read_text(VELUDRA_SCENARIOS))) {
            rows.push_back({std::move(scenario), {}});
        }
    } catch (const std::exception& error) {
        rows = {{{"unreadable", {}, "", false}, error.what()}};
    }
    return rows;
}

// The title's forms (window_title.h) tell the test what the program is
// doing: moving through an animation, paused, or waiting for a key.
std::string title_tail(bool paused, bool animating) {
    TitleState state;
    state.paused = paused;
    state.animating = animating;
    const std::string lesson = "Veludra: @";
    return window_title("@", state).substr(lesson.size());
}
bool title_moving(const std::string& title) { return title.ends_with(title_tail(false, true)); }
bool title_paused(const std::string& title) { return title.ends_with(title_tail(true, false)); }
bool title_at_menu(const std::string& title) { return title == window_title("", {}); }
bool title_waiting(const std::string& title) {
    return title_at_menu(title) || title.ends_with(title_tail(false, false));
}

class WindowScenario : public WindowTest, public ::testing::WithParamInterface<ScenarioRow> {
protected:
    // Where the screen is in the window now: by the area scaling, which
    // is the whole factor wherever that fills the window.
    std::optional<std::pair<PixelSize, PixelRect>> layout_now() {
        const std::optional<XClient::Geometry> geometry = client_->geometry(window_);
        if (!geometry) return std::nullopt;
        const PixelSize area{geometry->width, geometry->height};
        return std::pair{area, picture_rect(area, Scaling::area)};
    }

    // The button's place on the bar the window shows now, if it shows one
    // with that button. Each place's bar (paused or not, with the steps or,
    // in a window that keeps no session, without) is laid out as the window
    // lays it out, and the one whose every button's corners are drawn there
    // is the one shown; the title says whether it is the menu's.
    std::optional<PixelRect> shown_button(BarButton wanted, bool any = false) {
        const auto layout = layout_now();
        const std::optional<Image> shown = client_->capture(window_);
        if (!layout || !shown || shown->width != layout->first.width || shown->height != layout->first.height) {
            return std::nullopt;
        }
        const bool at_menu = title_at_menu(client_->title(window_));
        const auto edge = [&](int x, int y) {
            if (x < 0 || y < 0 || x >= shown->width || y >= shown->height) return false;
            const std::uint32_t rgb = shown->at(x, y);
            return rgb == 0x55FFFFu || rgb == 0x555555u;
        };
        std::optional<PixelRect> found;
        for (const Place place : {Place::menu, Place::construction, Place::centres}) {
            if ((place == Place::menu) != at_menu) continue;
            PointerRules rules;
            if (place == Place::menu) {
                rules.menu({}, 0);
            } else {
                rules.lesson(place == Place::centres ? LessonKeys::step_and_turn : LessonKeys::go_on);
            }
            for (const auto& [paused, steps] : {std::pair{false, true}, {true, true}, {false, false}, {true, false}}) {
                const std::vector<BarButton> buttons = rules.bar(paused, steps);
                const BarLayout bar = lay_out_bar(layout->first, layout->second, buttons);
                const bool drawn = std::ranges::all_of(bar.buttons, [&](const PixelRect& b) {
                    return edge(b.x, b.y) && edge(b.x + b.width - 1, b.y + b.height - 1) && !edge(b.x - 1, b.y);
                });
                if (!drawn) continue;
                if (any) return bar.buttons.front();
                const auto at = std::ranges::find(buttons, wanted);
                if (at == buttons.end()) continue;
                const PixelRect& rect = bar.buttons[std::size_t(at - buttons.begin())];
                // Two bars drawn alike that put the button in two places
                // would make the press a guess.
                if (found && (found->x != rect.x || found->width != rect.width)) {
                    ADD_FAILURE() << "the bar shown is ambiguous for " << bar_id(wanted);
                    return std::nullopt;
                }
                found = rect;
            }
        }
        return found;
    }

    // A click in the bar's place, which brings the bar (or does nothing
    // while it shows), and waits until the program has seen it.
    void bring_bar() {
        const auto layout = layout_now();
        ASSERT_TRUE(layout);
        const std::vector<BarButton> any{BarButton::up};
        ASSERT_NO_FATAL_FAILURE(click_bar_place(lay_out_bar(layout->first, layout->second, any)));
        ASSERT_TRUE(poll_until([&] { return shown_button(BarButton::up, true).has_value(); }))
            << "no bar after a click in its place";
    }

    void press_on_bar(BarButton button) {
        // A click in the bar's place brings the bar; the press waits for it.
        ASSERT_NO_FATAL_FAILURE(bring_bar());
        std::optional<PixelRect> rect;
        ASSERT_TRUE(poll_until([&] { return (rect = shown_button(button)).has_value(); }))
            << "no bar with the button " << bar_id(button);
        click(rect->x + rect->width / 2, rect->y + rect->height / 2);
    }

    void tap(int x_px, int y_px) {
        const auto layout = layout_now();
        ASSERT_TRUE(layout);
        const PixelRect& picture = layout->second;
        const int x = picture.x + (2 * x_px + 1) * picture.width / (2 * Surface::width);
        const int y = picture.y + (2 * y_px + 1) * picture.height / (2 * Surface::height);
        // The bar brought first: the program has seen the clicks so far.
        ASSERT_NO_FATAL_FAILURE(bring_bar());
        click(x, y);
    }

    // The program reads the clock at every step of an animation.
    void await_animation() {
        std::string title;
        ASSERT_TRUE(poll_until([&] { return title_moving(title = client_->title(window_)); }))
            << "no animation began; the title is \"" << title << "\"";
    }

    // The program waits for a key once the title has said so for half a
    // second: a key typed is read within a tick, and then the title says
    // either that it moves or what the next wait is.
    void await_idle() {
        std::optional<std::chrono::steady_clock::time_point> since;
        std::string title;
        ASSERT_TRUE(poll_until([&] {
            const auto now = std::chrono::steady_clock::now();
            if (!title_waiting(title = client_->title(window_))) {
                since.reset();
                return false;
            }
            if (!since) since = now;
            return now - *since >= 500ms;
        })) << "the program never waited for a key; the title is \"" << title << "\"";
    }

    // Paused, the picture stands still with the notice in the letterbox
    // above it and the key prompt's marker in whichever phase of its blink
    // it was; the rest of the picture must be the screen.
    void expect_paused_on(const Image& screen, const PixelRect& picture) {
        std::size_t differing = 0;
        const bool same = poll_until([&] {
            const std::optional<Image> shown = client_->capture(window_);
            if (!shown || shown->width != screen.width || shown->height != screen.height) return false;
            differing = 0;
            for (int y = picture.y; y < picture.y + picture.height; ++y) {
                for (int x = picture.x; x < picture.x + picture.width; ++x) {
                    const int row = y - picture.y;
                    const int column = x - picture.x;
                    const bool marker = row >= 29 * 16 && column >= 55 * 8 && column < 56 * 8;
                    differing += !marker && shown->at(x, y) != screen.at(x, y);
                }
            }
            return differing == 0;
        });
        EXPECT_TRUE(same) << differing << " pixels of the paused picture differ from the screen";
    }
};

TEST_P(WindowScenario, ComesToTheScreenOfItsHeadlessKeys) {
    const ScenarioRow& row = GetParam();
    ASSERT_TRUE(row.unreadable.empty()) << row.unreadable;
    const InteractiveScenario& scenario = row.scenario;
    std::vector<ScenarioStep> steps;
    for (const std::string& text : scenario.steps) {
        try {
            steps.push_back(scenario_step(text));
        } catch (const std::invalid_argument& error) {
            FAIL() << error.what();
        }
    }

    start_display();
    ASSERT_NO_FATAL_FAILURE(start_veludra({"--scale", "1", "--speed", "8", "--record", "scenario.keys"}));
    // A bar's height of letterbox below the screen, where the bar goes
    // while a lesson waits for a key.
    ASSERT_NO_FATAL_FAILURE(resize_window(640, 608, headless_screen("")));
    expect_title(window_title("", {}), "at the start");
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const ScenarioStep& step = steps[i];
        SCOPED_TRACE("step " + std::to_string(i + 1) + ": " + scenario.steps[i]);
        switch (step.kind) {
            case ScenarioStep::Kind::key: {
                // Keys one after another are typed in one go, so that they
                // come before the program reads them, as a quick hand's do.
                std::vector<std::string> keys{step.keysym};
                while (i + 1 < steps.size() && steps[i + 1].kind == ScenarioStep::Kind::key) keys.push_back(steps[++i].keysym);
                ASSERT_NO_FATAL_FAILURE(type(keys));
                break;
            }
            case ScenarioStep::Kind::tap: ASSERT_NO_FATAL_FAILURE(tap(step.x_px, step.y_px)); break;
            case ScenarioStep::Kind::bar: ASSERT_NO_FATAL_FAILURE(press_on_bar(step.button)); break;
            case ScenarioStep::Kind::idle: ASSERT_NO_FATAL_FAILURE(await_idle()); break;
            case ScenarioStep::Kind::animating: ASSERT_NO_FATAL_FAILURE(await_animation()); break;
        }
    }

    const Image screen = headless_screen(scenario.keys);
    const auto layout = layout_now();
    ASSERT_TRUE(layout);
    const auto& [area, picture] = *layout;
    const int factor = picture.width / Surface::width;
    ASSERT_TRUE(factor * Surface::width == picture.width && factor * Surface::height == picture.height)
        << "the screen is not shown at a whole factor in " << area.width << " x " << area.height;
    const Image expected = placed(scaled(screen, factor), area.width, area.height, picture.x, picture.y);
    const std::string what = "after the steps of " + scenario.name;
    if (scenario.paused) {
        std::string title;
        EXPECT_TRUE(poll_until([&] { return title_paused(title = client_->title(window_)); }))
            << "not paused; the title is \"" << title << "\"";
        expect_paused_on(expected, picture);
    } else {
        std::string title;
        EXPECT_TRUE(poll_until([&] { return title_waiting(title = client_->title(window_)); }))
            << "not waiting for a key; the title is \"" << title << "\"";
        expect_window_shows(expected, what);
    }
    client_->ask_to_close(window_);
    expect_exit_status_zero();

    Child replay({VELUDRA_BINARY, "--headless", "--keys-file", "scenario.keys", "--screenshot", "replay.png"}, {},
                 folder_ / "replay.out", folder_ / "replay.err", folder_.path());
    ASSERT_EQ(replay.wait(), 0) << read_text(folder_ / "replay.err");
    EXPECT_EQ(pixels_differing(screen, screenshot(folder_ / "replay.png", "the record's replay")), 0u)
        << "the record: " << read_text(folder_ / "scenario.keys");
}

// The rows' names in the table, "menu-ctrl-p", are test names with '_'
// for '-' (CMake labels them by the same rule).
INSTANTIATE_TEST_SUITE_P(Interactive, WindowScenario, ::testing::ValuesIn(scenario_rows()),
                         [](const ::testing::TestParamInfo<ScenarioRow>& info) {
                             std::string name = info.param.scenario.name;
                             std::ranges::replace(name, '-', '_');
                             return name;
                         });

}  // namespace
}  // namespace veludra
