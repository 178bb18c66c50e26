// Runs the built veludra executable as a user would, in a folder of its own,
// and checks its exit status, its messages and the files it leaves.
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <png.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/gif_test_support.h"
#include "support/standard_palette.h"
#include "support/png_test_support.h"
#include "support/temp_folder.h"
#include "support/test_names.h"
#include "support/tiny_file_system.h"
#include "support/scenario.h"
#include "usage_error_cases.h"

namespace veludra {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

struct Outcome {
    int status = -1;  // the exit status, or -1 when the process did not exit
    int signal = 0;   // the signal that ended it, if one did
    bool hung = false;  // still running after a minute, and killed
    std::string out;
    std::string err;
};

enum class Stdout { captured, closed, full, no_reader };

// Run as root, a veludra that replaces /dev/stdout would break the machine's
// own: the child gets a /dev of its own (a tmpfs with null and the stdout
// link) where it can. Without root, /dev cannot be written anyway.
void private_dev_if_root() {
    if (::geteuid() != 0 || ::unshare(CLONE_NEWNS) != 0) return;
    // "/" is no mount point inside a chroot; /dev then is one of its own.
    const bool made_private = ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 ||
                           ::mount(nullptr, "/dev", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    if (!made_private || ::mount("veludra-test", "/dev", "tmpfs", MS_NOSUID, "mode=0755") != 0 ||
        ::mknod("/dev/null", S_IFCHR | 0666, makedev(1, 3)) != 0 ||
        ::symlink("/proc/self/fd/1", "/dev/stdout") != 0) {
        ::_exit(125);
    }
}

std::string read_file(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// A mode as ls -l's octal, for test names: "0444".
std::string octal(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", unsigned(mode));
    return text;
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
    Outcome run(const std::vector<std::string>& arguments, Stdout stdout_is = Stdout::captured,
                const std::string& input = {}, const std::optional<fs::path>& input_from = {}) {
        const fs::path out_path = captured / "stdout";
        const fs::path err_path = captured / "stderr";
        const fs::path in_path = captured / "stdin";
        std::ofstream(in_path, std::ios::binary) << input;
        std::vector<char*> argv;
        std::string binary = program.string();
        argv.push_back(binary.data());
        std::vector<std::string> copies = arguments;
        for (std::string& argument : copies) argv.push_back(argument.data());
        argv.push_back(nullptr);

        const pid_t child = ::fork();
        if (child == 0) {
            const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int no_input = ::open((input_from ? *input_from : in_path).c_str(), O_RDONLY);
            if (out < 0 || err < 0 || no_input < 0 || ::chdir(work.path().c_str()) != 0) ::_exit(126);
            ::dup2(no_input, 0);
            ::dup2(out, 1);
            ::dup2(err, 2);
            if (stdout_is == Stdout::closed) {
                private_dev_if_root();
                ::close(1);
            }
            if (stdout_is == Stdout::no_reader) {
                int ends[2];
                if (::pipe(ends) != 0) ::_exit(126);
                ::close(ends[0]);
                ::dup2(ends[1], 1);
            }
            if (stdout_is == Stdout::full) {
                const int full = ::open("/dev/full", O_WRONLY);
                if (full < 0) ::_exit(126);
                ::dup2(full, 1);
            }
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        // A generous limit, so that a veludra that blocks fails the test
        // instead of hanging the suite.
        Outcome outcome;
        int wait_status = 0;
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        pid_t waited = 0;
        while (child > 0 && (waited = ::waitpid(child, &wait_status, WNOHANG)) == 0) {
            if (std::chrono::steady_clock::now() > give_up) {
                ::kill(child, SIGKILL);
                outcome.hung = true;
                waited = ::waitpid(child, &wait_status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (waited == child && WIFEXITED(wait_status)) outcome.status = WEXITSTATUS(wait_status);
        if (waited == child && WIFSIGNALED(wait_status) && !outcome.hung) outcome.signal = WTERMSIG(wait_status);
        outcome.out = read_file(out_path);
        outcome.err = read_file(err_path);
        return outcome;
    }

    fs::path program = VELUDRA_BINARY;
    TempFolder work;
    TempFolder captured;
};

// An environment variable set for the runs of one test, which the child
// inherits.
class SetVariable {
public:
    SetVariable(const char* name, const char* value) : name_(name) { ::setenv(name, value, 1); }
    ~SetVariable() { ::unsetenv(name_); }
    SetVariable(const SetVariable&) = delete;
    SetVariable& operator=(const SetVariable&) = delete;

private:
    const char* name_;
};

// The file names of the libraries a run initialised, in order, from the
// loader's own report on standard error (LD_DEBUG=libs): every library the
// process had by its end, those it opened on the way included.
std::vector<std::string> initialised_libraries(const std::string& err) {
    std::vector<std::string> names;
    constexpr std::string_view marker = "calling init: ";
    for (const std::string& line : lines_of(err)) {
        const std::size_t at = line.find(marker);
        if (at != std::string::npos) names.push_back(fs::path(line.substr(at + marker.size())).filename().string());
    }
    return names;
}

bool has_library(const std::vector<std::string>& libraries, std::string_view prefix) {
    return std::any_of(libraries.begin(), libraries.end(),
                       [prefix](const std::string& name) { return name.starts_with(prefix); });
}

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
    EXPECT_EQ(outcome.err, "veludra: cannot write \"missing/shot.png\": No such file or directory\n");
    // The trace could have been written, but a run that fails leaves nothing.
    EXPECT_TRUE(work.entries().empty());
}

TEST_F(VeludraBinary, TraceThatIsAFolderLeavesTheScreenshotUnwrittenToo) {
    fs::create_directory(work / "traces");
    const Outcome outcome =
        run({"--headless", "--keys", "", "--screenshot", "menu.png", "--trace", "traces"});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "veludra: cannot write \"traces\": Is a directory\n");
    EXPECT_EQ(work.entries(), std::vector<std::string>{"traces"});
}

// Reads a FIFO in a thread of its own: everything, or only its first bytes
// before closing it. If veludra never opens the FIFO, the destructor opens
// it for writing so that the reader's open returns.
class FifoReader {
public:
    enum class Reads { everything, a_little };

    FifoReader(fs::path fifo, Reads reads) : fifo_(std::move(fifo)) {
        thread_ = std::thread([this, reads] {
            const int fd = ::open(fifo_.c_str(), O_RDONLY);
            if (fd < 0) return;
            char chunk[4096];
            ssize_t got = 0;
            do {
                got = ::read(fd, chunk, reads == Reads::a_little ? 16 : sizeof chunk);
                if (got > 0) received_.append(chunk, std::size_t(got));
            } while (got > 0 && reads == Reads::everything);
            ::close(fd);
            done_ = true;
        });
    }
    ~FifoReader() { finish(); }

    const std::string& finish() {
        if (thread_.joinable()) {
            if (!done_) {
                const int fd = ::open(fifo_.c_str(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) ::close(fd);
            }
            thread_.join();
        }
        return received_;
    }

private:
    fs::path fifo_;
    std::string received_;
    std::atomic<bool> done_ = false;
    std::thread thread_;
};

std::string text_of(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + '\n';
    return text;
}

bool is_png(const std::string& bytes) { return bytes.starts_with("\x89PNG\r\n\x1a\n"); }

// A file its owner made read-only is refused as every output, by root too:
// status 1 before the run, and the file as it was.
TEST_F(VeludraBinary, ReadOnlyOutputIsRefusedAndKept) {
    std::vector<std::vector<std::string>> runs{
        {"--headless", "--keys", "", "--screenshot", "kept.png"},
        {"--headless", "--keys", "", "--trace", "kept.trace"},
        {"--headless", "--keys", "enter x", "--gif", "kept.gif"},
    };
    // The key file is decided before the window opens; a window that opened
    // anyway finds no video driver and fails with another message.
    if (VELUDRA_WINDOW_BUILT) runs.push_back({"--record", "kept.keys"});
    struct NoVideoDriver {
        NoVideoDriver() { ::setenv("SDL_VIDEODRIVER", "veludra-test-none", 1); }
        ~NoVideoDriver() { ::unsetenv("SDL_VIDEODRIVER"); }
    } no_video_driver;
    for (const mode_t mode : {0444u, 0400u}) {
        for (const std::vector<std::string>& arguments : runs) {
            const std::string kept = arguments.back();
            SCOPED_TRACE(arguments[arguments.size() - 2] + " " + octal(mode));
            std::ofstream(work / kept) << "kept\n";
            ASSERT_EQ(::chmod((work / kept).c_str(), mode), 0);
            const Outcome outcome = run(arguments);
            EXPECT_EQ(outcome.status, 1);
            EXPECT_EQ(outcome.err, "veludra: cannot write \"" + kept + "\": Permission denied\n");
            EXPECT_TRUE(read_file(work / kept) == "kept\n");
            EXPECT_EQ(work.entries(), std::vector<std::string>{kept});
            fs::remove(work / kept);
        }
    }
}

// A replaced output is still its owner's (another user's, for a run as
// root), in its group, with its mode.
TEST_F(VeludraBinary, ReplacedOutputKeepsItsOwnerGroupAndMode) {
    const bool root = ::geteuid() == 0;
    const uid_t owner = root ? 65534 : ::geteuid();
    const gid_t group = root ? 65534 : ::getegid();
    for (const std::string name : {"menu.png", "menu.trace"}) {
        std::ofstream(work / name) << "old\n";
        ASSERT_EQ(::chown((work / name).c_str(), owner, group), 0);
        ASSERT_EQ(::chmod((work / name).c_str(), 02664), 0);
    }
    const Outcome outcome =
        run({"--headless", "--keys", "", "--screenshot", "menu.png", "--trace", "menu.trace"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_TRUE(is_png(read_file(work / "menu.png")));
    EXPECT_EQ(read_file(work / "menu.trace"), text_of(testing::run_scenario("").trace));
    for (const std::string name : {"menu.png", "menu.trace"}) {
        struct stat status {};
        ASSERT_EQ(::stat((work / name).c_str(), &status), 0);
        EXPECT_EQ(status.st_uid, owner) << name;
        EXPECT_EQ(status.st_gid, group) << name;
        EXPECT_EQ(status.st_mode & 07777, 02664u) << name;
    }
    EXPECT_EQ(work.entries(), (std::vector<std::string>{"menu.png", "menu.trace"}));
}

// Outputs are compared as files, not names: a trace named by a link to the
// screenshot is the screenshot, so the run is a wrong command line and the
// old screenshot stays as it was.
TEST_F(VeludraBinary, LinkToTheScreenshotIsRefusedAsTheTrace) {
    std::ofstream(work / "x.png") << "old\n";
    fs::create_symlink("x.png", work / "lnk.png");
    const Outcome outcome =
        run({"--headless", "--keys", "", "--screenshot", "x.png", "--trace", "lnk.png"});
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.err, "veludra: --screenshot and --trace name the same file\n");
    EXPECT_EQ(read_file(work / "x.png"), "old\n");
    EXPECT_TRUE(fs::is_symlink(work / "lnk.png"));
    EXPECT_EQ(work.entries(), (std::vector<std::string>{"lnk.png", "x.png"}));
}

// A link is followed, never replaced: a dangling link makes the file it
// names and stays a link, so whoever made it still finds the picture there.
TEST_F(VeludraBinary, DanglingLinkMakesTheFileItNamesAndStaysALink) {
    fs::create_symlink("newfile.png", work / "dl.png");
    const Outcome outcome = run({"--headless", "--keys", "", "--screenshot", "dl.png"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_TRUE(fs::is_symlink(work / "dl.png"));
    EXPECT_TRUE(is_png(read_file(work / "newfile.png")));
    EXPECT_EQ(work.entries(), (std::vector<std::string>{"dl.png", "newfile.png"}));
}

// A closed standard output is an error, not a file: /dev/stdout must stay the
// system's link, even for a run as root that could replace it.
TEST_F(VeludraBinary, TraceToAClosedStandardOutputFailsAndTouchesNoLink) {
    ASSERT_TRUE(fs::is_symlink("/dev/stdout"));
    const fs::path before = fs::read_symlink("/dev/stdout");
    const Outcome outcome =
        run({"--headless", "--keys", "", "--screenshot", "shot.png", "--trace", "/dev/stdout"}, Stdout::closed);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "veludra: cannot write \"/dev/stdout\": No such file or directory\n");
    EXPECT_TRUE(fs::is_symlink("/dev/stdout"));
    EXPECT_EQ(fs::read_symlink("/dev/stdout"), before);
    EXPECT_TRUE(work.entries().empty());
}

TEST_F(VeludraBinary, TraceToStandardOutputComesAfterWhatWasThere) {
    const Outcome outcome = run({"--headless", "--keys", "", "--trace", "/dev/stdout"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, text_of(testing::run_scenario("").trace));
}

// A FIFO nobody reads must fail within a bounded wait (a few seconds), not
// block for ever, and before any screenshot is put in place.
TEST_F(VeludraBinary, FifoNobodyReadsFailsInTimeAndLeavesNoScreenshot) {
    ASSERT_EQ(::mkfifo((work / "fifo").c_str(), 0600), 0);
    const Outcome outcome =
        run({"--headless", "--keys", "", "--screenshot", "ok.png", "--trace", "fifo"});
    EXPECT_FALSE(outcome.hung);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "veludra: nobody reads \"fifo\"\n");
    EXPECT_EQ(work.entries(), std::vector<std::string>{"fifo"});
}

TEST_F(VeludraBinary, FifoWithAReaderGetsTheWholeTrace) {
    ASSERT_EQ(::mkfifo((work / "fifo").c_str(), 0600), 0);
    FifoReader reader(work / "fifo", FifoReader::Reads::everything);
    const Outcome outcome =
        run({"--headless", "--keys", "enter x", "--screenshot", "ok.png", "--trace", "fifo"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(reader.finish(), text_of(testing::run_scenario("enter x").trace));
    EXPECT_TRUE(is_png(read_file(work / "ok.png")));
    EXPECT_TRUE(fs::is_fifo(work / "fifo"));
}

// A reader that closes early is a one-line error with status 1, never a
// SIGPIPE (status 141, no message). The trace of "enter x" is larger than a
// pipe holds, so the reader is gone before it is all written.
TEST_F(VeludraBinary, FifoReaderThatClosesEarlyIsAOneLineError) {
    ASSERT_EQ(::mkfifo((work / "fifo").c_str(), 0600), 0);
    FifoReader reader(work / "fifo", FifoReader::Reads::a_little);
    const Outcome outcome =
        run({"--headless", "--keys", "enter x", "--screenshot", "ok.png", "--trace", "fifo"});
    reader.finish();
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "veludra: cannot write \"fifo\": Broken pipe\n");
    EXPECT_EQ(work.entries(), std::vector<std::string>{"fifo"});
}

// Any name the file system allows is written: the temporary beside the
// target must not take its name from the target's, since a suffix on a legal
// name of 250 bytes would fail as "File name too long".
TEST_F(VeludraBinary, NamesOf250BytesAreWritten) {
    const std::string shot = std::string(246, 's') + ".png";
    const std::string trace = std::string(244, 't') + ".trace";
    const Outcome outcome = run({"--headless", "--keys", "", "--screenshot", shot, "--trace", trace});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_TRUE(is_png(read_file(work / shot)));
    EXPECT_EQ(read_file(work / trace), text_of(testing::run_scenario("").trace));
    EXPECT_EQ(work.entries().size(), 2u);
}

TEST_F(VeludraBinary, ControlCharactersInAFileNameAreSpeltOut) {
    const Outcome outcome = run({"--headless", "--keys", "", "--screenshot", "\x1b]0;title\x07/x.png"});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "veludra: cannot write \"\\x1b]0;title\\x07/x.png\": No such file or directory\n");
}

TEST_F(VeludraBinary, ControlCharactersInAnUnknownKeyAreSpeltOut) {
    const Outcome outcome = run({"--headless", "--keys", "\x1b[2J"});
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.err, "veludra: --keys: unknown key \"\\x1b[2J\" (see veludra --help)\n");
}

// The trace records the texts as written: in the language of --lang, else
// of the locale, else Italian; --help follows the locale alone.
TEST_F(VeludraBinary, TheLanguageIsLangsElseTheLocalesElseItalian) {
    struct Case {
        std::vector<std::string> language_option;
        const char* locale;  // LANG, or null for unset
        std::string menu_item;
    };
    const Case cases[] = {
        {{}, nullptr, "\" Costruzione - Dati i 3 lati \""},
        {{}, "C.UTF-8", "\" Costruzione - Dati i 3 lati \""},
        {{}, "fr_FR.UTF-8", "\" Construction - 3 côtés \""},
        {{"--lang", "en"}, "fr_FR.UTF-8", "\" Construct from 3 sides \""},
        {{"--lang", "it"}, "de_DE.UTF-8", "\" Costruzione - Dati i 3 lati \""},
        {{"--lang", "es"}, nullptr, "\" Construcción - 3 lados \""},
    };
    for (const Case& c : cases) {
        if (c.locale != nullptr) ::setenv("LANG", c.locale, 1);
        std::vector<std::string> arguments{"--headless", "--keys", "", "--trace", "menu.txt"};
        arguments.insert(arguments.end(), c.language_option.begin(), c.language_option.end());
        const Outcome outcome = run(arguments);
        ::unsetenv("LANG");
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        std::ifstream trace(work.path() / "menu.txt");
        const std::string text((std::istreambuf_iterator<char>(trace)), std::istreambuf_iterator<char>());
        EXPECT_NE(text.find("print_text 8 15 " + c.menu_item), std::string::npos)
            << (c.locale ? c.locale : "no LANG") << ": " << text.substr(0, 200);
    }
    ::setenv("LANG", "de_DE.UTF-8", 1);
    const Outcome german = run({"--help"});
    ::unsetenv("LANG");
    EXPECT_NE(german.out.find("Das Fenster:\n"), std::string::npos) << german.out;
    EXPECT_NE(run({"--help"}).out.find("The window:\n"), std::string::npos);
}

TEST_F(VeludraBinary, HelpAndVersionGoToStandardOutput) {
    const Outcome help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("usage: veludra")) << help.out;
    EXPECT_NE(help.out.find("--headless (--keys \"KEYS\" | --keys-file FILE)"), std::string::npos);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(run({"-h"}).out, help.out);
    // The keys of the menu, of the lessons and the window's own.
    for (const char* words : {"menu: cursor up and down", "Enter starts the lesson", "construction lessons:",
                              "centre lessons:", "Esc goes back to the menu", "F11, Alt+Enter", "F12",
                              "Pause, Ctrl+P", "Shift+Esc, Ctrl+Esc"}) {
        EXPECT_NE(help.out.find(words), std::string::npos) << words;
    }
    // Every line fits a terminal of 80 columns.
    for (const std::string& line : lines_of(help.out)) EXPECT_LE(line.size(), 80u) << line;

    const Outcome version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "veludra " VELUDRA_VERSION "\n");
    EXPECT_EQ(version.err, "");
}

// Text that cannot be written is a failure too: the help or the version on a
// full device exits 1 with a message, not 0.
TEST_F(VeludraBinary, HelpThatCannotBeWrittenExitsOne) {
    if (!fs::is_character_file("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
    for (const char* option : {"--help", "--version"}) {
        const Outcome outcome = run({option}, Stdout::full);
        EXPECT_EQ(outcome.status, 1) << option;
        EXPECT_EQ(outcome.err, "veludra: cannot write to the standard output: No space left on device\n");
    }
}

// `veludra --help | true`: the reader is gone before the text is written.
TEST_F(VeludraBinary, HelpIntoAPipeWithNoReaderExitsOneWithoutASignal) {
    for (const char* option : {"--help", "--version"}) {
        const Outcome outcome = run({option}, Stdout::no_reader);
        EXPECT_EQ(outcome.signal, 0) << option;
        EXPECT_EQ(outcome.status, 1) << option;
        EXPECT_EQ(outcome.err, "veludra: cannot write to the standard output: Broken pipe\n");
    }
}

TEST_F(VeludraBinary, KeyFileGivesTheSameRunAsItsKeys) {
    std::ofstream(work / "two-sides.keys") << "# the two sides and the included angle\n\nDown\nENTER # start\n  x\n";
    const Outcome outcome = run({"--headless", "--keys-file", "two-sides.keys", "--trace", "t.trace"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(read_file(work / "t.trace"), text_of(testing::run_scenario("down enter x").trace));

    const Outcome piped = run({"--headless", "--keys-file", "-", "--trace", "/dev/stdout"}, Stdout::captured,
                              "down\nenter\nx\n");
    ASSERT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.out, text_of(testing::run_scenario("down enter x").trace));
}

TEST_F(VeludraBinary, KeyFileErrorsWriteNothing) {
    std::ofstream(work / "bad.keys") << "down\n\nenter sideways\n";
    const Outcome unknown = run({"--headless", "--keys-file", "bad.keys", "--screenshot", "x.png"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.err, "veludra: --keys-file \"bad.keys\", line 3: unknown key \"sideways\" (see veludra --help)\n");

    const Outcome missing = run({"--headless", "--keys-file", "missing.keys", "--screenshot", "x.png"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "veludra: cannot read \"missing.keys\": No such file or directory\n");

    const Outcome itself = run({"--headless", "--keys-file", "bad.keys", "--trace", "./bad.keys"});
    EXPECT_EQ(itself.status, 2);
    EXPECT_EQ(itself.err, "veludra: --keys-file and --trace name the same file\n");
    EXPECT_EQ(work.entries(), std::vector<std::string>{"bad.keys"});
    EXPECT_EQ(read_file(work / "bad.keys"), "down\n\nenter sideways\n");
}

// A key file with no end is an error of its own, found while reading: the
// program's memory stays bounded and it says why it stopped.
// `--keys-file - --trace t.txt < t.txt` would read the keys and then write
// the trace over them.
TEST_F(VeludraBinary, StandardInputThatIsAnOutputIsRefusedAsOneFile) {
    std::ofstream(work / "t.txt") << "down\nenter\n";
    const Outcome outcome =
        run({"--headless", "--keys-file", "-", "--trace", "t.txt"}, Stdout::captured, {}, work / "t.txt");
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.err, "veludra: --keys-file and --trace name the same file\n");
    EXPECT_EQ(read_file(work / "t.txt"), "down\nenter\n");
    EXPECT_EQ(work.entries(), std::vector<std::string>{"t.txt"});
}

// Names are the kernel's: with lnk a link to real/inner, lnk/../x.png is
// real/x.png, another file than x.png, though the two read alike.
TEST_F(VeludraBinary, NamesThroughALinkAndDotDotAreTheFilesTheyReach) {
    fs::create_directories(work / "real/inner");
    fs::create_directory_symlink("real/inner", work / "lnk");
    const Outcome outcome = run({"--headless", "--keys", "", "--screenshot", "x.png", "--trace", "lnk/../x.png"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const std::string png = read_file(work / "x.png");
    EXPECT_TRUE(testing::decode_png(std::vector<unsigned char>(png.begin(), png.end())).has_value());
    EXPECT_TRUE(read_file(work / "real/x.png").starts_with("set_screen_mode")) << "the trace";

    const Outcome same = run({"--headless", "--keys", "", "--screenshot", "real/y.png", "--trace", "lnk/../y.png"});
    EXPECT_EQ(same.status, 2);
    EXPECT_EQ(same.err, "veludra: --screenshot and --trace name the same file\n");
}

TEST_F(VeludraBinary, EndlessKeyFilesEndWithAClearError) {
    const Outcome zeros = run({"--headless", "--keys-file", "/dev/zero", "--screenshot", "x.png"});
    EXPECT_EQ(zeros.status, 1);
    EXPECT_EQ(zeros.err, "veludra: cannot read \"/dev/zero\": line 1 is longer than 65536 bytes\n");

    const fs::path err = captured / "yes.err";
    const std::string command = "yes up | '" + std::string(VELUDRA_BINARY) + "' --headless --keys-file - --trace '" +
                                (work / "t.trace").string() + "' 2> '" + err.string() + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(read_file(err), "veludra: cannot read the standard input: more than 10,000,000 keys\n");
    EXPECT_EQ(work.entries(), std::vector<std::string>{});
}

TEST_F(VeludraBinary, ScaledPaperScreenshotIsTheScreenInPaperColours) {
    const Outcome outcome =
        run({"--headless", "--keys", "down enter x", "--screenshot", "paper.png", "--scale", "3", "--paper"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const std::string bytes = read_file(work / "paper.png");
    const auto png = testing::decode_png(std::vector<unsigned char>(bytes.begin(), bytes.end()));
    ASSERT_TRUE(png.has_value());
    ASSERT_EQ(png->width, 1920u);
    ASSERT_EQ(png->height, 1440u);
    ASSERT_EQ(png->palette.size(), 16u);
    EXPECT_EQ(png->palette[0], 0xFFFFFFu);
    EXPECT_EQ(png->palette[15], 0x000000u);
    // Every screen pixel that is not background is a 3 x 3 square of its
    // colour; thickening only ever adds ink on background.
    const Surface screen = testing::run_scenario("down enter x").surface;
    int mismatches = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const Colour colour = screen.at(x, y);
            for (int dy = 0; dy < 3; ++dy) {
                for (int dx = 0; dx < 3; ++dx) {
                    const std::uint8_t got = png->pixels[std::size_t(y * 3 + dy) * 1920 + std::size_t(x * 3 + dx)];
                    const bool right = colour != 0 ? got == colour : (got == 0 || dx == 0 || dy == 0);
                    if (!right && ++mismatches <= 5) ADD_FAILURE() << "screen pixel " << x << ", " << y;
                }
            }
        }
    }
}

std::vector<unsigned char> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

TEST_F(VeludraBinary, GifEndsOnTheScreenshotsPicture) {
    const Outcome outcome = run({"--headless", "--keys", "down enter x", "--gif", "two-sides.gif", "--gif-hold",
                                 "1.5", "--screenshot", "two-sides.png"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    const auto gif = testing::decode_gif(bytes_of(read_file(work / "two-sides.gif")));
    ASSERT_TRUE(gif.has_value());
    const auto png = testing::decode_png(bytes_of(read_file(work / "two-sides.png")));
    ASSERT_TRUE(png.has_value());
    EXPECT_GT(gif->frames.size(), 50u);
    EXPECT_GE(gif->frames.back().delay, 150);
    testing::GifCompositor picture(*gif);
    for (const auto& frame : gif->frames) ASSERT_TRUE(picture.draw(frame));
    // In colours: the GIF's palette is in an order of its own.
    ASSERT_EQ(picture.pixels().size(), png->pixels.size());
    int differing = 0;
    for (std::size_t p = 0; p < png->pixels.size(); ++p) {
        differing += gif->palette.at(picture.pixels()[p]) != testing::standard_palette.at(png->pixels[p]);
    }
    EXPECT_EQ(differing, 0);
}

TEST_F(VeludraBinary, GifThatCannotBeWrittenLeavesNothing) {
    const Outcome missing =
        run({"--headless", "--keys", "down enter x", "--gif", "missing/a.gif", "--screenshot", "a.png"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "veludra: cannot write \"missing/a.gif\": No such file or directory\n");
    EXPECT_TRUE(work.entries().empty());

    std::ofstream(work / "old.gif") << "old\n";
    const Outcome refused = run({"--headless", "--keys", "down nope", "--gif", "old.gif"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(read_file(work / "old.gif"), "old\n");
    EXPECT_EQ(work.entries(), std::vector<std::string>{"old.gif"});
}

// ---- each output on a full disk --------------------------------------------

// An output that finds no room fails the run with one line that names it and
// status 1, whether the disk fills as the output streams to it or was full
// before; an old file of its name keeps its contents, and the run's other
// output is not placed either (outputs are committed whole or not at all).
struct FullDiskCase {
    const char* name;
    std::string option;
    std::string file;  // the option's file; a file of that name is there before
    std::vector<std::string> rest;  // the rest of the command line
    std::string other;  // the file of the run's other output in `rest`, if any
    // Of the tiny file system's 32 KiB, what is free when the run starts.
    // tmpfs counts whole pages of 4 KiB: the old file takes one.
    int room_kib;
};

// The trace (79 KB) and the GIF (169 KB) of "enter x" stream past an empty
// tiny file system; the screenshot (3 KB) finds it full; a key file's header
// takes the last page, and the journal cannot reserve the room the session
// will need, which the program finds out before the window opens.
const FullDiskCase full_disk_cases[] = {
    {"screenshot", "--screenshot", "old.png", {"--headless", "--keys", "enter x", "--trace", "other.trace"},
     "other.trace", 0},
    {"trace", "--trace", "old.trace", {"--headless", "--keys", "enter x", "--gif", "other.gif"}, "other.gif", 28},
    {"gif", "--gif", "old.gif", {"--headless", "--keys", "enter x", "--screenshot", "other.png"}, "other.png", 28},
    {"record", "--record", "old.keys", {}, "", 4},
    // The marks' numbered pictures are outputs like the named one.
    {"marked", "--screenshot", "old.png", {"--headless", "--keys", "enter mark x mark", "--trace", "other.trace"},
     "other.trace", 0},
};

class FullDisk : public VeludraBinary, public ::testing::WithParamInterface<FullDiskCase> {
protected:
    Outcome run_onto(const fs::path& file) {
        const FullDiskCase& c = GetParam();
        std::vector<std::string> arguments{c.option, file.string()};
        arguments.insert(arguments.end(), c.rest.begin(), c.rest.end());
        return run(arguments);
    }

    // A window that opened though the key file was refused would find no
    // video driver, and fail with another message.
    const SetVariable no_video_driver{"SDL_VIDEODRIVER", "veludra-test-none"};
};

class FullFileSystemUnderAnOutput : public FullDisk {};

TEST_P(FullFileSystemUnderAnOutput, FailsAndLeavesNothing) {
    const FullDiskCase& c = GetParam();
    if (c.option == "--record" && !VELUDRA_WINDOW_BUILT) GTEST_SKIP() << "this build has no window to record";
    const testing::TinyFileSystem tiny(32);
    if (!tiny.mounted()) GTEST_SKIP() << tiny.why();
    const fs::path file = tiny.folder() / c.file;
    std::ofstream(file) << "old\n";
    std::ofstream(tiny.folder() / "filler") << std::string(std::size_t(32 - 4 - c.room_kib) * 1024, 'f');

    const Outcome outcome = run_onto(file);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "veludra: cannot write \"" + file.string() + "\": No space left on device\n");
    // Not EXPECT_EQ: a PNG or a GIF put in its place would fill the log.
    EXPECT_TRUE(read_file(file) == "old\n") << "the old " << c.file << " was replaced";
    EXPECT_EQ(tiny.folder().entries(), (std::vector<std::string>{"filler", c.file}));
    EXPECT_TRUE(work.entries().empty());
}

INSTANTIATE_TEST_SUITE_P(EachOutput, FullFileSystemUnderAnOutput, ::testing::ValuesIn(full_disk_cases),
                         testing::CaseName());

// The full device, reached through a link that ends as each option wants
// (the link stays a link). The run's other output is an old file, which
// keeps its contents. A journal is made beside its target, which for the
// device would be in /dev: the key file is tried on a file system alone.
class FullDeviceAsAnOutput : public FullDisk {};

TEST_P(FullDeviceAsAnOutput, FailsAndLeavesNothing) {
    if (!fs::is_character_file("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
    const FullDiskCase& c = GetParam();
    fs::create_symlink("/dev/full", work / c.file);
    std::ofstream(work / c.other) << "old\n";

    const Outcome outcome = run_onto(c.file);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "veludra: cannot write \"" + c.file + "\": No space left on device\n");
    EXPECT_TRUE(fs::is_symlink(work / c.file));
    EXPECT_TRUE(read_file(work / c.other) == "old\n") << "the old " << c.other << " was replaced";
    EXPECT_EQ(work.entries(), (std::vector<std::string>{c.file, c.other}));
}

std::vector<FullDiskCase> headless_outputs() {
    std::vector<FullDiskCase> cases;
    for (const FullDiskCase& c : full_disk_cases) {
        if (c.option != "--record") cases.push_back(c);
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EachOutput, FullDeviceAsAnOutput, ::testing::ValuesIn(headless_outputs()),
                         testing::CaseName());

// A record's marks are the replay's screenshots: the first under the name
// given, the next ones numbered beside it; without marks, a program that
// ends after a lesson is pictured at that lesson's last screen.
TEST_F(VeludraBinary, MarkedMomentsOfARecordAreItsScreenshots) {
    std::ofstream(work / "class.keys") << "# a record\nenter@1.00\nmark\nx@0.50\nmark\nesc@2.00\n";
    ASSERT_EQ(run({"--headless", "--keys-file", "class.keys", "--screenshot", "sheet.png"}).status, 0);
    ASSERT_EQ(run({"--headless", "--keys", "enter", "--screenshot", "enter.png"}).status, 0);
    ASSERT_EQ(run({"--headless", "--keys", "enter x", "--screenshot", "built.png"}).status, 0);
    EXPECT_EQ(read_file(work / "sheet.png"), read_file(work / "enter.png"));
    EXPECT_EQ(read_file(work / "sheet-2.png"), read_file(work / "built.png"));
    EXPECT_FALSE(fs::exists(work / "sheet-3.png"));

    ASSERT_EQ(run({"--headless", "--keys", "enter x esc esc", "--screenshot", "ended.png"}).status, 0);
    ASSERT_EQ(run({"--headless", "--keys", "esc", "--screenshot", "end.png"}).status, 0);
    EXPECT_NE(read_file(work / "ended.png"), read_file(work / "end.png")) << "the end screen, not the figure";
    EXPECT_NE(read_file(work / "ended.png"), read_file(work / "enter.png"));
}

// The GIF of a recording (keys with their times) is trimmed for a slide:
// it starts at the first lesson's screen, not at the menu the class looked
// at first (--gif-menu keeps it), and its last frame is held for --gif-hold
// at most, not for the half minute the class looked at it before Esc. Keys
// without times start at the menu (with --gif-key-time, which gives the menu
// a frame); a recording that never starts a lesson keeps its menu.
struct TrimmedGifCase {
    const char* name;
    const char* key_file;
    std::vector<std::string> options;
    const char* first_frame_keys;  // the headless screen the first frame shows
    int last_delay_at_most;        // hundredths; -1 for no bound
};

class TrimmedGif : public VeludraBinary, public ::testing::WithParamInterface<TrimmedGifCase> {};

TEST_P(TrimmedGif, StartsAndEndsWhereTheSlideWantsIt) {
    const TrimmedGifCase& c = GetParam();
    std::ofstream(work / "class.keys") << c.key_file;
    std::vector<std::string> arguments{"--headless", "--keys-file", "class.keys", "--gif", "class.gif"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const Outcome outcome = run(arguments);
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    ASSERT_EQ(run({"--headless", "--keys", c.first_frame_keys, "--screenshot", "first.png"}).status, 0);
    const auto gif = testing::decode_gif(bytes_of(read_file(work / "class.gif")));
    const auto png = testing::decode_png(bytes_of(read_file(work / "first.png")));
    ASSERT_TRUE(gif.has_value());
    ASSERT_TRUE(png.has_value());
    ASSERT_FALSE(gif->frames.empty());
    testing::GifCompositor picture(*gif);
    ASSERT_TRUE(picture.draw(gif->frames.front()));
    int differing = 0;
    for (std::size_t p = 0; p < png->pixels.size(); ++p) {
        differing += gif->palette.at(picture.pixels()[p]) != testing::standard_palette.at(png->pixels[p]);
    }
    EXPECT_EQ(differing, 0) << "the first frame is not the screen of \"" << c.first_frame_keys << "\"";
    if (c.last_delay_at_most >= 0) {
        EXPECT_LE(gif->frames.back().delay, c.last_delay_at_most);
    }
}

const char* const class_recording = "# a record\nenter@8.00\nx@2.00\nesc@30.00\nesc@1.00\n";

INSTANTIATE_TEST_SUITE_P(
    Recordings, TrimmedGif,
    ::testing::Values(
        TrimmedGifCase{"recording", class_recording, {}, "enter", 300},
        TrimmedGifCase{"recording_held_a_second", class_recording, {"--gif-hold", "1"}, "enter", 100},
        TrimmedGifCase{"recording_from_the_menu", class_recording, {"--gif-menu"}, "", 300},
        TrimmedGifCase{"recording_of_the_menu_alone", "down@2.00\nesc@5.00\n", {}, "", 300},
        TrimmedGifCase{"keys_without_times", "enter\nx\nesc\nesc\n", {"--gif-key-time", "1"}, "", -1}),
    testing::CaseName());

// --no-prompt leaves the key prompt's line out of the screenshot and nothing
// else: the constructions' "batti un tasto" line (row 30, pixels 464 on)
// goes, and the orthocentre's altitudes, which cross that row and are no
// text, stay.
TEST_F(VeludraBinary, NoPromptLeavesOutTheKeyPromptLineAlone) {
    struct Case {
        const char* keys;
        bool prompt_on_the_last_row;
    };
    constexpr int last_row_top_px = 29 * 16;
    // The program's own end after a lesson is pictured at the lesson's last screen.
    for (const Case c : {Case{"enter", true}, Case{"enter x", true}, Case{"enter x esc esc", true},
                         Case{"down down down enter x", true}, Case{"down down down down down enter", false}}) {
        ASSERT_EQ(run({"--headless", "--keys", c.keys, "--screenshot", "whole.png"}).status, 0);
        const Outcome outcome = run({"--headless", "--keys", c.keys, "--screenshot", "sheet.png", "--no-prompt"});
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        const auto whole = testing::decode_png(bytes_of(read_file(work / "whole.png")));
        const auto sheet = testing::decode_png(bytes_of(read_file(work / "sheet.png")));
        ASSERT_TRUE(whole.has_value() && sheet.has_value()) << c.keys;
        int differing_above = 0, lit_in_the_row = 0, lit_left = 0, kept_in_the_row = 0;
        for (std::size_t p = 0; p < whole->pixels.size(); ++p) {
            if (int(p / 640) < last_row_top_px) {
                differing_above += whole->pixels[p] != sheet->pixels[p];
                continue;
            }
            lit_in_the_row += whole->pixels[p] != 0;
            lit_left += sheet->pixels[p] != 0;
            kept_in_the_row += whole->pixels[p] == sheet->pixels[p];
        }
        EXPECT_EQ(differing_above, 0) << c.keys;
        EXPECT_GT(lit_in_the_row, 0) << c.keys;
        if (c.prompt_on_the_last_row) {
            EXPECT_EQ(lit_left, 0) << c.keys;
        } else {
            EXPECT_EQ(kept_in_the_row, 640 * 16) << c.keys;
        }
    }
    // A record's marked moments, each its own screenshot, leave it out too.
    std::ofstream(work / "class.keys") << "enter@1.00\nmark\nx@0.50\nmark\n";
    ASSERT_EQ(run({"--headless", "--keys-file", "class.keys", "--screenshot", "marked.png", "--no-prompt"}).status, 0);
    for (const char* name : {"marked.png", "marked-2.png"}) {
        const auto marked = testing::decode_png(bytes_of(read_file(work / name)));
        ASSERT_TRUE(marked.has_value()) << name;
        EXPECT_TRUE(std::all_of(marked->pixels.begin() + last_row_top_px * 640, marked->pixels.end(),
                                [](std::uint8_t pixel) { return pixel == 0; }))
            << name;
    }
}

TEST_F(VeludraBinary, ARecordWhoseJournalIsInTheWayIsRefusedBeforeTheWindow) {
    if (!VELUDRA_WINDOW_BUILT) GTEST_SKIP() << "this build has no window to record";
    std::ofstream(work / "class.keys.journal") << "# keys of a session that was killed\nenter@1.00\n";
    const Outcome outcome = run({"--record", "class.keys"});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.err.find("class.keys.journal"), std::string::npos) << outcome.err;
    EXPECT_EQ(read_file(work / "class.keys.journal"), "# keys of a session that was killed\nenter@1.00\n");
    EXPECT_FALSE(fs::exists(work / "class.keys"));
}

// A headless run, with every output it can write, initialises the C and C++
// runtimes and libpng and nothing else: none of the window
// (SDL, and the sound servers', Wayland's, X's and the display drivers'
// libraries under it), which the program does not link and opens only for a
// window.
TEST_F(VeludraBinary, AHeadlessRunInitialisesNoLibraryOfTheWindow) {
    const SetVariable loader_report("LD_DEBUG", "libs");
    const Outcome outcome = run({"--headless", "--keys", "enter x", "--screenshot", "x.png", "--trace", "x.trace",
                                 "--gif", "x.gif"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const std::vector<std::string> libraries = initialised_libraries(outcome.err);
    // The sanitizers' runtimes, in the sanitized build.
    const std::string_view headless_needs[] = {"ld-linux", "libc.so",   "libm.so",  "libgcc_s.so", "libstdc++.so",
                                               "libpng16.so", "libz.so", "libasan.so", "libubsan.so"};
    for (const std::string& library : libraries) {
        EXPECT_TRUE(std::any_of(std::begin(headless_needs), std::end(headless_needs),
                                [&library](std::string_view needed) { return library.starts_with(needed); }))
            << library << " is initialised by a headless run";
    }
    EXPECT_TRUE(has_library(libraries, "libpng16.so"))
        << "the loader's report was not read:\n" << outcome.err;
}

// libpng, and zlib under it, are opened only for a picture: a run that
// writes none starts without loading them, which was most of what a start
// cost beyond a C++ hello world's.
TEST_F(VeludraBinary, OnlyARunThatWritesAPictureLoadsLibpng) {
    const struct {
        std::vector<std::string> arguments;
        bool loads_libpng;
    } cases[] = {
        {{"--version"}, false},
        {{"--headless", "--keys", "enter x"}, false},
        {{"--headless", "--keys", "enter x", "--trace", "x.trace", "--gif", "x.gif"}, false},
        {{"--headless", "--keys", "enter x", "--screenshot", "x.png"}, true},
    };
    const SetVariable loader_report("LD_DEBUG", "libs");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        const Outcome outcome = run(c.arguments);
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        const std::vector<std::string> libraries = initialised_libraries(outcome.err);
        ASSERT_TRUE(has_library(libraries, "libc.so")) << "the loader's report was not read:\n" << outcome.err;
        EXPECT_EQ(has_library(libraries, "libpng16.so"), c.loads_libpng) << outcome.err;
        EXPECT_EQ(has_library(libraries, "libz.so"), c.loads_libpng) << outcome.err;
    }
}

// A libpng that cannot be opened when the picture is due is the one-line
// error of a picture that cannot be written, and nothing is left behind.
TEST_F(VeludraBinary, ALibpngThatCannotBeLoadedIsAOneLineError) {
    const TempFolder libraries;
    std::ofstream(libraries / "libpng16.so.16") << "no library";
    const SetVariable broken_libpng("LD_LIBRARY_PATH", libraries.path().c_str());
    const Outcome outcome = run({"--headless", "--keys", "enter", "--screenshot", "x.png"});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_TRUE(outcome.err.starts_with("veludra: cannot load libpng: ")) << outcome.err;
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
    EXPECT_TRUE(work.entries().empty());
}

// The same report sees the window's module and SDL as soon as a window is
// asked for (one that then finds no video driver).
TEST_F(VeludraBinary, AWindowOpensItsModuleAndSdlWithIt) {
    if (!VELUDRA_WINDOW_BUILT) GTEST_SKIP() << "this build has no window";
    const SetVariable loader_report("LD_DEBUG", "libs");
    const SetVariable no_video_driver("SDL_VIDEODRIVER", "veludra-test-none");
    const Outcome outcome = run({});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.err.find("veludra: cannot open a window ("), std::string::npos) << outcome.err;
    const std::vector<std::string> libraries = initialised_libraries(outcome.err);
    EXPECT_TRUE(has_library(libraries, "veludra-window.so")) << outcome.err;
    EXPECT_TRUE(has_library(libraries, "libSDL2")) << outcome.err;
}

// The module is the file beside the program, and only that file: a copy of
// the program elsewhere, with no module, a file that is not one, or a
// library without the module's entry point beside it, says so in one line
// and exits 1, having written nothing.
TEST_F(VeludraBinary, AWindowModuleThatCannotBeLoadedIsAOneLineError) {
    if (!VELUDRA_WINDOW_BUILT) GTEST_SKIP() << "this build has no window";
    Dl_info png_library{};
    ASSERT_NE(::dladdr(reinterpret_cast<void*>(&png_access_version_number), &png_library), 0);
    struct Case {
        const char* name;
        std::optional<fs::path> module_from;  // copied beside the program; none: nothing there
        const char* reason;
    };
    const TempFolder not_a_module_folder;
    // Longer than an ELF header, so that the loader reads one and refuses it.
    std::ofstream(not_a_module_folder / "text") << std::string(256, '#') << '\n';
    const Case cases[] = {
        {"missing", std::nullopt, "cannot open shared object file: No such file or directory"},
        {"not a module", not_a_module_folder / "text", "invalid ELF header"},
        {"another library", fs::path(png_library.dli_fname),
         "undefined symbol: veludra_window_" VELUDRA_ENTRY_VERSION},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TempFolder elsewhere;
        program = elsewhere / "veludra";
        fs::copy_file(VELUDRA_BINARY, program);
        if (c.module_from) fs::copy_file(*c.module_from, elsewhere / "veludra-window.so");
        const SetVariable no_video_driver("SDL_VIDEODRIVER", "veludra-test-none");
        const Outcome outcome = run({"--scale", "1"});
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.err, "veludra: the window's module \"" + (elsewhere / "veludra-window.so").string() +
                                   "\" cannot be loaded: " + c.reason + "\n");
        EXPECT_TRUE(work.entries().empty());
    }
}

// ---- records, marks and the window's module under a hostile user -----------

// A session that never begins (no display, no window's module beside the
// program) leaves the record it would have replaced as it was, and no
// journal behind.
TEST_F(VeludraBinary, ARecordThatNeverBeginsChangesNothing) {
    if (!VELUDRA_WINDOW_BUILT) GTEST_SKIP() << "this build has no window to record";
    struct Case {
        const char* name;
        bool module_beside;
        const char* says;
    };
    const Case cases[] = {
        {"no display", true, "cannot open a window"},
        {"no module", false, "the window's module"},
    };
    const std::string old_record = "# old\nenter@1.00\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TempFolder elsewhere;
        program = VELUDRA_BINARY;
        if (!c.module_beside) {
            program = elsewhere / "veludra";
            fs::copy_file(VELUDRA_BINARY, program);
        }
        std::ofstream(work / "lesson.keys") << old_record;
        const SetVariable no_video_driver("SDL_VIDEODRIVER", "veludra-test-none");
        const Outcome outcome = run({"--record", "lesson.keys"});
        EXPECT_EQ(outcome.status, 1);
        EXPECT_NE(outcome.err.find(c.says), std::string::npos) << outcome.err;
        EXPECT_EQ(read_file(work / "lesson.keys"), old_record);
        EXPECT_EQ(work.entries(), std::vector<std::string>{"lesson.keys"});
    }
}

// The pictures of a record's later marks are new files beside the named
// one: a name of theirs that is taken (a link to a precious file, a file,
// a folder) refuses the run before it starts, and nothing is written.
TEST_F(VeludraBinary, AMarksNumberedPictureNeverReplacesOrFollowsAnything) {
    std::ofstream(work / "class.keys") << "# a record\nenter@1.00\nmark\nx@0.50\nmark\nx@0.50\nmark\n";
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;  // puts something at sheet-N.png
        const char* numbered;
    };
    const Case cases[] = {
        {"a link to a precious file",
         [](const fs::path& at) { fs::create_symlink("precious.txt", at); }, "sheet-2.png"},
        {"a dangling link", [](const fs::path& at) { fs::create_symlink("nowhere.png", at); }, "sheet-3.png"},
        {"an old picture", [](const fs::path& at) { std::ofstream(at) << "old\n"; }, "sheet-3.png"},
        {"a folder", [](const fs::path& at) { fs::create_directory(at); }, "sheet-2.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& entry : fs::directory_iterator(work.path())) {
            if (entry.path().filename() != "class.keys") fs::remove_all(entry.path());
        }
        std::ofstream(work / "precious.txt") << "precious\n";
        c.make(work / c.numbered);
        const std::vector<std::string> before = work.entries();
        const Outcome outcome = run({"--headless", "--keys-file", "class.keys", "--screenshot", "sheet.png"});
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.err.rfind("veludra: cannot write \"" + std::string(c.numbered) + "\": ", 0), 0u)
            << outcome.err;
        EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
        EXPECT_TRUE(read_file(work / "precious.txt") == "precious\n") << "precious.txt was written";
        EXPECT_EQ(work.entries(), before);
    }
}

// A record holds at most 100 marks: the 101st is refused with its line,
// before anything is written.
TEST_F(VeludraBinary, ARecordOfMoreThanAHundredMarksIsRefused) {
    std::string record = "# a record\nenter@1.00\n";
    for (int i = 0; i < 100; ++i) record += "mark\n";
    std::ofstream(work / "hundred.keys") << record;
    std::ofstream(work / "more.keys") << record << "mark\n";
    const Outcome hundred = run({"--headless", "--keys-file", "hundred.keys", "--screenshot", "h.png"});
    EXPECT_EQ(hundred.status, 0) << hundred.err;
    EXPECT_TRUE(fs::exists(work / "h-100.png"));
    const Outcome more = run({"--headless", "--keys-file", "more.keys", "--screenshot", "m.png"});
    EXPECT_EQ(more.status, 1);
    EXPECT_EQ(more.err, "veludra: cannot read \"more.keys\": line 103: more than 100 marks\n");
    EXPECT_FALSE(fs::exists(work / "m.png"));
}

// A wait after '@' longer than an hour is shown as an hour, with a note
// that names its line: a GIF is never longer than what it shows, and no
// sum of waits overflows (eight waits of 10^17 s each).
TEST_F(VeludraBinary, AWaitBeyondAnHourIsShownAsAnHourWithANote) {
    std::ofstream(work / "hour.keys") << "# a record\nenter@3600.00\nx@0.5\n";
    std::ofstream(work / "long.keys") << "# a record\nenter@1000000000\nx@0.5\n";
    std::string huge = "# a record\n";
    for (int i = 0; i < 8; ++i) huge += "down@100000000000000000\n";
    std::ofstream(work / "huge.keys") << huge;
    const Outcome hour = run({"--headless", "--keys-file", "hour.keys", "--gif", "hour.gif"});
    ASSERT_EQ(hour.status, 0) << hour.err;
    EXPECT_EQ(hour.err, "");
    const Outcome capped = run({"--headless", "--keys-file", "long.keys", "--gif", "long.gif"});
    ASSERT_EQ(capped.status, 0) << capped.err;
    EXPECT_EQ(capped.err, "veludra: \"long.keys\", line 2: a wait of more than an hour is shown as one hour\n");
    EXPECT_TRUE(read_file(work / "long.gif") == read_file(work / "hour.gif")) << "the long wait was not capped";
    const Outcome summed = run({"--headless", "--keys-file", "huge.keys", "--gif", "huge.gif"});
    EXPECT_EQ(summed.status, 0) << summed.err;
    EXPECT_EQ(summed.signal, 0);
    EXPECT_EQ(summed.err,
              "veludra: \"huge.keys\", line 2: a wait of more than an hour is shown as one hour (and 7 more after it)\n");
    EXPECT_LT(fs::file_size(work / "huge.gif"), 64u * 1024);
}

// The journal in the record's way is named for what it is: the journal of
// a session that still runs (it holds a lock on it), of one that ended
// without placing it, or something else of that name, which is never
// followed or opened (a FIFO would block).
TEST_F(VeludraBinary, AJournalInTheWayIsNamedForWhatItIs) {
    if (!VELUDRA_WINDOW_BUILT) GTEST_SKIP() << "this build has no window to record";
    const SetVariable no_video_driver("SDL_VIDEODRIVER", "veludra-test-none");
    struct Case {
        const char* name;
        std::function<int(const fs::path&)> make;  // returns a descriptor to close after, or -1
        const char* says;
    };
    const Case cases[] = {
        {"a running session's",
         [](const fs::path& at) {
             std::ofstream(at) << "# keys\nenter@1.00\n";
             const int fd = ::open(at.c_str(), O_RDONLY | O_CLOEXEC);
             ::flock(fd, LOCK_EX | LOCK_NB);
             return fd;
         },
         "is the journal of a session still running (record to another name, or end that session first)"},
        {"an earlier session's",
         [](const fs::path& at) {
             std::ofstream(at) << "# keys\nenter@1.00\n";
             return -1;
         },
         "the journal of an earlier session"},
        {"a folder", [](const fs::path& at) { fs::create_directory(at); return -1; },
         "a folder of the journal's name"},
        {"a link", [](const fs::path& at) { fs::create_symlink("elsewhere.keys", at); return -1; },
         "a symbolic link of the journal's name"},
        {"a FIFO", [](const fs::path& at) { ::mkfifo(at.c_str(), 0644); return -1; },
         "a FIFO of the journal's name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& entry : fs::directory_iterator(work.path())) fs::remove_all(entry.path());
        const int held = c.make(work / "class.keys.journal");
        const std::vector<std::string> before = work.entries();
        const Outcome outcome = run({"--record", "class.keys"});
        if (held >= 0) ::close(held);
        EXPECT_FALSE(outcome.hung);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_NE(outcome.err.find("\"class.keys.journal\""), std::string::npos) << outcome.err;
        EXPECT_NE(outcome.err.find(c.says), std::string::npos) << outcome.err;
        EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
        EXPECT_EQ(work.entries(), before);
    }
}

// A record's name leaves room for ".journal" within the file-name limit:
// one that does not is refused as too long for its journal, while a
// screenshot of the same length is written.
TEST_F(VeludraBinary, ARecordNameTooLongForItsJournalSaysSo) {
    if (!VELUDRA_WINDOW_BUILT) GTEST_SKIP() << "this build has no window to record";
    const SetVariable no_video_driver("SDL_VIDEODRIVER", "veludra-test-none");
    const std::string picture = std::string(246, 'k') + ".png";
    ASSERT_EQ(run({"--headless", "--keys", "", "--screenshot", picture}).status, 0);
    const Outcome outcome = run({"--record", std::string(245, 'k') + ".keys"});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.err.find("the name is too long for its journal"), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.err.find("File name too long"), std::string::npos) << outcome.err;
}

// An unknown key is echoed in the message cut at 80 characters, not a
// line of 64 KiB whole.
TEST_F(VeludraBinary, AnUnknownKeyIsEchoedCut) {
    std::ofstream(work / "long.keys") << "enter\n" << std::string(65000, 'q') << '\n';
    const Outcome outcome = run({"--headless", "--keys-file", "long.keys"});
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.err, "veludra: --keys-file \"long.keys\", line 2: unknown key \"" + std::string(80, 'q') +
                               "…\" (see veludra --help)\n");
}

// The window's module runs only from a folder and a file that root or the
// program's owner owns and nobody else may write, and only from a regular
// file: anything else, planted by another user, is a one-line error and
// runs nothing. A FIFO in its place does not hang the start.
TEST_F(VeludraBinary, AWindowModuleThatAnotherUserCouldPlantIsRefused) {
    if (!VELUDRA_WINDOW_BUILT) GTEST_SKIP() << "this build has no window";
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give files to another user";
    const uid_t nobody = 65534;
    struct Case {
        const char* name;
        mode_t folder_mode;
        uid_t folder_owner;
        std::function<void(const fs::path&)> make;  // puts the module (or something) at the path
        const char* reason;
    };
    const fs::path built_module = fs::path(VELUDRA_BINARY).parent_path() / "veludra-window.so";
    const auto copy_module = [built_module](mode_t mode, uid_t owner) {
        return [built_module, mode, owner](const fs::path& at) {
            fs::copy_file(built_module, at);
            ::chmod(at.c_str(), mode);
            if (::chown(at.c_str(), owner, 0) != 0) FAIL() << "chown";
        };
    };
    const Case cases[] = {
        {"a sticky folder anyone may write", 01777, 0, copy_module(0755, nobody),
         "its folder may be written by others"},
        {"a module of another user", 0755, 0, copy_module(0755, nobody), "it belongs to another user"},
        {"a module others may write", 0755, 0, copy_module(0757, 0), "it may be written by others"},
        {"a folder of another user", 0755, nobody, copy_module(0755, 0), "its folder belongs to another user"},
        {"a FIFO", 0755, 0, [](const fs::path& at) { ::mkfifo(at.c_str(), 0644); }, "it is not a regular file"},
        {"a link", 0755, 0,
         [built_module](const fs::path& at) { fs::create_symlink(built_module, at); }, "it is not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TempFolder elsewhere;
        const fs::path folder = elsewhere / "bin";
        fs::create_directory(folder);
        program = folder / "veludra";
        fs::copy_file(VELUDRA_BINARY, program);
        c.make(folder / "veludra-window.so");
        ::chmod(folder.c_str(), c.folder_mode);
        ASSERT_EQ(::chown(folder.c_str(), c.folder_owner, 0), 0);
        const SetVariable no_video_driver("SDL_VIDEODRIVER", "veludra-test-none");
        const SetVariable loader_report("LD_DEBUG", "libs");
        const Outcome outcome = run({"--scale", "1"});
        EXPECT_FALSE(outcome.hung);
        EXPECT_EQ(outcome.status, 1);
        // The program's own lines among the loader's report.
        std::vector<std::string> said;
        for (const std::string& line : lines_of(outcome.err)) {
            if (line.starts_with("veludra: ")) said.push_back(line);
        }
        EXPECT_EQ(said, std::vector<std::string>{"veludra: the window's module \"" +
                                                 (folder / "veludra-window.so").string() +
                                                 "\" cannot be loaded: " + c.reason});
        EXPECT_FALSE(has_library(initialised_libraries(outcome.err), "veludra-window.so")) << "the module ran";
        EXPECT_TRUE(work.entries().empty());
    }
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
