// Runs the built veludra executable as a user would, in a folder of its own,
// and checks its exit status, its messages and the files it leaves.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/headless/png_test_support.h"
#include "hosts/headless/temp_folder.h"
#include "support/scenario.h"
#include "usage_error_cases.h"

namespace veludra {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

struct Outcome {
    int status = -1;  // the exit status, or -1 when the process did not exit
    std::string out;
    std::string err;
};

std::string read_file(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

class VeludraBinary : public ::testing::Test {
protected:
    // Runs veludra with the arguments in `work`; its standard output and
    // error go to files of a separate folder, so `work` holds only what
    // veludra itself writes.
    Outcome run(const std::vector<std::string>& arguments) {
        const fs::path out_path = captured / "stdout";
        const fs::path err_path = captured / "stderr";
        std::vector<char*> argv;
        std::string binary = VELUDRA_BINARY;
        argv.push_back(binary.data());
        std::vector<std::string> copies = arguments;
        for (std::string& argument : copies) argv.push_back(argument.data());
        argv.push_back(nullptr);

        const pid_t child = ::fork();
        if (child == 0) {
            const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int no_input = ::open("/dev/null", O_RDONLY);
            if (out < 0 || err < 0 || no_input < 0 || ::chdir(work.path().c_str()) != 0) ::_exit(126);
            ::dup2(no_input, 0);
            ::dup2(out, 1);
            ::dup2(err, 2);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        Outcome outcome;
        int wait_status = 0;
        if (child > 0 && ::waitpid(child, &wait_status, 0) == child && WIFEXITED(wait_status)) {
            outcome.status = WEXITSTATUS(wait_status);
        }
        outcome.out = read_file(out_path);
        outcome.err = read_file(err_path);
        return outcome;
    }

    TempFolder work;
    TempFolder captured;
};

TEST_F(VeludraBinary, EmptyScriptStopsAtTheMenuAndWritesBothFiles) {
    const Outcome outcome =
        run({"--headless", "--keys", "", "--screenshot", "menu.png", "--trace", "menu.trace"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(work.entries(), (std::vector<std::string>{"menu.png", "menu.trace"}));

    const std::string trace_text = read_file(work / "menu.trace");
    ASSERT_TRUE(trace_text.ends_with("\n"));
    const std::vector<std::string> trace = lines_of(trace_text);
    // The menu as it is first drawn: the title, the seven items in white,
    // then item 0 highlighted; the run stops at the first key poll.
    const std::vector<std::string> menu{
        "clear_screen",
        "set_color 14",
        "print_text 5 22 \"Veludra\"",
        "set_color 15",
        "print_text 8 15 \" Costruzione - Dati i 3 lati \"",
        "print_text 10 15 \" Costruzione - Dati 2 lati e l'angolo compreso \"",
        "print_text 12 15 \" Costruzione - Dato 1 lato e gli angoli adiacenti \"",
        "print_text 14 15 \" Costruzione - Dati 3 angoli \"",
        "print_text 16 15 \" Variazione del Baricento al variare dei lati \"",
        "print_text 18 15 \" Variazione dell' Ortocentro al variare degli angoli \"",
        "print_text 20 15 \" Fine dei giochi con i triangoli \"",
        "fill_box -93 167 270 135 3",
        "set_color 14",
        "print_text 8 15 \" Costruzione - Dati i 3 lati \"",
    };
    auto next = trace.begin();
    for (const std::string& line : menu) {
        next = std::find(next, trace.end(), line);
        ASSERT_NE(next, trace.end()) << "missing, or out of order: " << line;
        ++next;
    }
    EXPECT_EQ(trace.back(), menu.back());

    const std::vector<unsigned char> png_bytes = [&] {
        const std::string text = read_file(work / "menu.png");
        return std::vector<unsigned char>(text.begin(), text.end());
    }();
    const auto png = testing::decode_png(png_bytes);
    ASSERT_TRUE(png.has_value());
    ASSERT_EQ(png->pixels.size(), std::size_t(640 * 480));
    const auto pixel = [&](int x, int y) { return png->pixels[std::size_t(y) * 640 + std::size_t(x)]; };
    // The cyan highlight of item 0 spans pixels (85, 106) to (375, 132).
    EXPECT_EQ(pixel(85, 106), 3);
    EXPECT_EQ(pixel(375, 132), 3);
    EXPECT_EQ(pixel(84, 106), 0);
    EXPECT_EQ(pixel(376, 132), 0);

    // The screenshot is the very screen that the same script leaves in a
    // scenario, and the trace the same lines.
    const testing::ScenarioResult scenario = testing::run_scenario("");
    EXPECT_EQ(trace, scenario.trace);
    EXPECT_TRUE(std::equal(png->pixels.begin(), png->pixels.end(), scenario.surface.pixels().begin()));
}

TEST_F(VeludraBinary, EscEndsTheProgramWithStatusZero) {
    const Outcome outcome = run({"--headless", "--keys", "esc", "--trace", "esc.trace"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const std::vector<std::string> trace = lines_of(read_file(work / "esc.trace"));
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.back(), "end_program");
}

TEST_F(VeludraBinary, NoOutputFilesWhenNoneAreAsked) {
    const Outcome outcome = run({"--headless", "--keys", "down up"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_TRUE(work.entries().empty());
}

TEST_F(VeludraBinary, UsageErrorsExitTwoWithOneLineAndWriteNothing) {
    for (const testing::UsageErrorCase& refused : testing::usage_error_cases) {
        const Outcome outcome = run(refused.arguments);
        SCOPED_TRACE(refused.reason);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.out, "");
        EXPECT_TRUE(outcome.err.starts_with("veludra: ")) << outcome.err;
        EXPECT_NE(outcome.err.find(refused.reason), std::string::npos) << outcome.err;
        EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
        EXPECT_TRUE(work.entries().empty());
    }
}

TEST_F(VeludraBinary, UnknownKeyWritesNeitherFile) {
    const Outcome outcome =
        run({"--headless", "--keys", "down nope", "--screenshot", "x.png", "--trace", "x.trace"});
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.err, "veludra: --keys: unknown key \"nope\" (see veludra --help)\n");
    EXPECT_TRUE(work.entries().empty());
}

TEST_F(VeludraBinary, UnwritablePathFailsAndLeavesNoFileAtAll) {
    const Outcome outcome = run(
        {"--headless", "--keys", "", "--screenshot", "missing/shot.png", "--trace", "menu.trace"});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "veludra: cannot write missing/shot.png: No such file or directory\n");
    // The trace could have been written, but a run that fails leaves nothing.
    EXPECT_TRUE(work.entries().empty());
}

TEST_F(VeludraBinary, TraceThatIsAFolderLeavesTheScreenshotUnwrittenToo) {
    fs::create_directory(work / "traces");
    const Outcome outcome =
        run({"--headless", "--keys", "", "--screenshot", "menu.png", "--trace", "traces"});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "veludra: cannot write traces: Is a directory\n");
    EXPECT_EQ(work.entries(), std::vector<std::string>{"traces"});
}

TEST_F(VeludraBinary, ControlCharactersInAnUnknownKeyAreSpeltOut) {
    const Outcome outcome = run({"--headless", "--keys", "\x1b[2J"});
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.err, "veludra: --keys: unknown key \"\\x1b[2J\" (see veludra --help)\n");
}

TEST_F(VeludraBinary, HelpAndVersionGoToStandardOutput) {
    const Outcome help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("usage: veludra")) << help.out;
    EXPECT_NE(help.out.find("--headless --keys \"KEYS\""), std::string::npos);
    EXPECT_EQ(help.err, "");

    const Outcome version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "veludra " VELUDRA_VERSION "\n");
    EXPECT_EQ(version.err, "");
}

TEST_F(VeludraBinary, WithoutTheWindowBuiltTheWindowRunPointsToHeadless) {
    if (VELUDRA_WINDOW_BUILT) GTEST_SKIP() << "this build has the window; a test cannot open it";
    const Outcome outcome = run({});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.err.find("without its window"), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find("--headless"), std::string::npos) << outcome.err;
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1);
}

}  // namespace
}  // namespace veludra
