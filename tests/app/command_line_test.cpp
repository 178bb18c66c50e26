#include "app/command_line.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "screen/host.h"
#include "usage_error_cases.h"

namespace veludra {
namespace {

CommandLine parse(const std::vector<std::string>& arguments) {
    const std::vector<std::string_view> views(arguments.begin(), arguments.end());
    return parse_command_line(views);
}

const std::string down("\0P", 2);

struct AcceptedCase {
    std::vector<std::string> arguments;
    RunMode mode;
    int scale = 0;
    bool fullscreen = false;
    std::vector<std::string> keys = {};
    std::string screenshot = {};  // "" for none
    std::string trace = {};       // "" for none
};

void PrintTo(const AcceptedCase& c, std::ostream* out) { *out << testing::describe(c.arguments); }

class AcceptedCommandLine : public ::testing::TestWithParam<AcceptedCase> {};

TEST_P(AcceptedCommandLine, ParsesToItsOptions) {
    const AcceptedCase& expected = GetParam();
    const CommandLine command = parse(expected.arguments);
    EXPECT_EQ(command.mode, expected.mode);
    EXPECT_EQ(command.window.scale, expected.scale);
    EXPECT_EQ(command.window.fullscreen, expected.fullscreen);
    EXPECT_EQ(command.keys, expected.keys);
    EXPECT_EQ(command.screenshot.value_or("").string(), expected.screenshot);
    EXPECT_EQ(command.trace.value_or("").string(), expected.trace);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, AcceptedCommandLine,
    ::testing::Values(
        AcceptedCase{{}, RunMode::window},
        AcceptedCase{{"--scale", "3"}, RunMode::window, 3},
        AcceptedCase{{"--fullscreen", "--scale", "16"}, RunMode::window, 16, true},
        AcceptedCase{{"--scale", "1"}, RunMode::window, 1},
        AcceptedCase{{"--headless", "--keys", ""}, RunMode::headless},
        AcceptedCase{{"--headless", "--keys", "down down enter", "--screenshot", "shot.png",
                      "--trace", "out/trace.txt"},
                     RunMode::headless, 0, false, {down, down, "\r"}, "shot.png", "out/trace.txt"},
        AcceptedCase{{"--headless", "--keys", "DOWN Enter X x", "--screenshot", "SHOT.PNG"},
                     RunMode::headless, 0, false, {down, "\r", "X", "x"}, "SHOT.PNG"},
        AcceptedCase{{"--trace", "t", "--keys", "-", "--headless"},
                     RunMode::headless, 0, false, {"-"}, "", "t"},
        AcceptedCase{{"--help"}, RunMode::help},
        AcceptedCase{{"-h"}, RunMode::help},
        AcceptedCase{{"--version"}, RunMode::version}),
    testing::ArgumentsName());

// The options that are neither keys nor files, in both modes.
TEST(WindowOptionsFromTheCommandLine, TakeScalingSpeedAndRecord) {
    const CommandLine plain = parse({});
    EXPECT_FALSE(plain.window.scaling.has_value());
    EXPECT_EQ(plain.window.speed, 1.0f);
    EXPECT_FALSE(plain.record.has_value());
    EXPECT_EQ(plain.window.keys_read, nullptr);

    const CommandLine sharp = parse({"--scaling", "sharp", "--speed", "0.25", "--record", "class.keys"});
    EXPECT_EQ(sharp.window.scaling, Scaling::sharp);
    EXPECT_EQ(sharp.window.speed, 0.25f);
    EXPECT_EQ(sharp.record.value_or("").string(), "class.keys");
    EXPECT_EQ(parse({"--scaling", "whole", "--speed", "8"}).window.scaling, Scaling::whole);
    EXPECT_EQ(parse({"--speed", "8"}).window.speed, 8.0f);
    EXPECT_EQ(parse({"--speed", ".5"}).window.speed, 0.5f);
}

TEST(HeadlessOptionsFromTheCommandLine, TakeTheExportsStyleAndPace) {
    const CommandLine plain = parse({"--headless", "--keys", "", "--gif", "a.gif"});
    EXPECT_EQ(plain.gif.value_or("").string(), "a.gif");
    EXPECT_EQ(plain.image, (ImageStyle{1, Ink::screen}));
    EXPECT_EQ(plain.speed, 1.0);
    EXPECT_EQ(plain.gif_hold_s, 3.0);
    EXPECT_EQ(plain.gif_key_s, 0.0);
    EXPECT_EQ(parse({"--headless", "--keys", "", "--gif", "a.gif", "--gif-key-time", "0.75"}).gif_key_s, 0.75);
    EXPECT_FALSE(plain.keys_file.has_value());

    const CommandLine styled = parse({"--headless", "--keys-file", "-", "--gif", "b.GIF", "--screenshot",
                                      "b.png", "--scale", "8", "--paper", "--speed", "2.5", "--gif-hold", "0"});
    EXPECT_EQ(styled.image, (ImageStyle{8, Ink::paper}));
    EXPECT_EQ(styled.speed, 2.5);
    EXPECT_EQ(styled.gif_hold_s, 0.0);
    EXPECT_EQ(styled.keys_file.value_or("").string(), "-");
    EXPECT_TRUE(styled.keys.empty());
    // The window's scale is not the export's.
    EXPECT_EQ(styled.window.scale, 0);

    // --speed without a GIF is allowed: it changes nothing the run writes.
    EXPECT_EQ(parse({"--headless", "--keys", "", "--speed", "4"}).speed, 4.0);
}

class RefusedCommandLine : public ::testing::TestWithParam<testing::UsageErrorCase> {};

TEST_P(RefusedCommandLine, NamesTheProblemOnOneLine) {
    try {
        parse(GetParam().arguments);
        FAIL() << "accepted a command line that must be refused";
    } catch (const UsageError& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find(GetParam().reason), std::string::npos) << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
}

INSTANTIATE_TEST_SUITE_P(Errors, RefusedCommandLine, ::testing::ValuesIn(testing::usage_error_cases),
                         testing::ArgumentsName());

class KeyFileOnTheCommandLine : public ::testing::Test {
protected:
    CommandLine with_key_file(const std::string& text, std::vector<std::string> more = {}) {
        std::ofstream(folder / "keys.txt") << text;
        std::vector<std::string> arguments{"--headless", "--keys-file", (folder / "keys.txt").string()};
        arguments.insert(arguments.end(), more.begin(), more.end());
        CommandLine command = parse(arguments);
        load_key_file(command);
        return command;
    }
    testing::TempFolder folder;
};

TEST_F(KeyFileOnTheCommandLine, GivesItsKeysInOrder) {
    EXPECT_EQ(with_key_file("# the two sides\n\ndown\nEnter   x # a comment\n").keys,
              (std::vector<std::string>{down, "\r", "x"}));
}

TEST_F(KeyFileOnTheCommandLine, NamesTheFileAndLineOfAnUnknownKey) {
    try {
        with_key_file("down\n# fine\nenter nope\n");
        FAIL() << "an unknown key must be refused";
    } catch (const UsageError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "--keys-file \"" + (folder / "keys.txt").string() +
                      "\", line 3: unknown key \"nope\" (see veludra --help)");
    }
}

TEST_F(KeyFileOnTheCommandLine, ThatIsAlsoAnOutputIsRefused) {
    const std::string keys = (folder / "keys.txt").string();
    EXPECT_THROW(with_key_file("down\n", {"--trace", keys}), UsageError);
    std::filesystem::create_symlink(keys, folder / "link.gif");
    EXPECT_THROW(with_key_file("down\n", {"--gif", (folder / "link.gif").string()}), UsageError);
}

TEST_F(KeyFileOnTheCommandLine, ThatCannotBeReadIsAFileError) {
    CommandLine command = parse({"--headless", "--keys-file", (folder / "missing.txt").string()});
    EXPECT_THROW(load_key_file(command), HostError);
}

// A run started in a folder that has since been removed still compares the
// screenshot's and the trace's names, by name alone.
TEST(CommandLineInARemovedFolder, StillTellsTheTwoFilesApart) {
    namespace fs = std::filesystem;
    const fs::path home = fs::current_path();
    const fs::path gone = fs::temp_directory_path() / ("veludra-gone-" + std::to_string(::getpid()));
    fs::create_directory(gone);
    fs::current_path(gone);
    fs::remove(gone);
    const std::vector<std::string> different{"--headless", "--keys", "", "--screenshot", "a.png",
                                             "--trace",    "b.txt"};
    const std::vector<std::string> same{"--headless", "--keys", "", "--screenshot", "a.png",
                                        "--trace",    "./a.png"};
    EXPECT_NO_THROW(parse(different));
    EXPECT_THROW(parse(same), UsageError);
    fs::current_path(home);
}

}  // namespace
}  // namespace veludra
