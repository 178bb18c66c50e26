#include "app/command_line.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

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
        AcceptedCase{{"--trace", "t", "--keys", "-", "--headless"},
                     RunMode::headless, 0, false, {"-"}, "", "t"},
        AcceptedCase{{"--help"}, RunMode::help},
        AcceptedCase{{"--version"}, RunMode::version},
        AcceptedCase{{"--help", "--bogus"}, RunMode::help},
        AcceptedCase{{"--headless", "--version"}, RunMode::version}),
    testing::ArgumentsName());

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
