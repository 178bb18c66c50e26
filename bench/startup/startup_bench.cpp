// What a headless run costs as a process: `veludra --headless --keys ""`
// (start, the menu drawn, the end) and a whole tour of the lessons, beside a
// C++ hello world (the floor for the program's start), the same hello world
// linked with the image libraries (what loading them costs, which the
// program pays only for a picture: it opens libpng for the first one) and
// `veludra --version` (the program loaded, and nothing run), all run in
// turns in one loop so that the machine's load falls on each alike; and the
// libraries each initialises, as the loader reports them (LD_DEBUG=libs).
// The window's libraries are none of them: they come with the window's
// module, which only a window opens.
//
//   build/bench/startup/startup_bench [RUNS [OTHER_VELUDRA...]]
//
// RUNS of each (300 by default); each OTHER_VELUDRA (another build's
// program) runs the menu in the same turns. Prints the fastest run, the
// median and the 90th percentile of the wall time from fork to the end of
// waitpid, and the ratio of each median to the hello world's: the goal is
// at most 1.2 for the menu, with at most 10 libraries.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Command {
    const char* name;
    std::vector<std::string> arguments;
    std::vector<double> times_ms;
};

// Runs the command with its standard output and error on /dev/null, or its
// error on err_fd; returns the wall time in milliseconds.
double run_once(const std::vector<std::string>& arguments, bool loader_report = false, int err_fd = -1) {
    std::vector<char*> argv;
    std::vector<std::string> copies = arguments;
    for (std::string& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(err_fd >= 0 ? err_fd : null, 2);
        if (loader_report) ::setenv("LD_DEBUG", "libs", 1);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "startup_bench: %s failed (status %d)\n", arguments[0].c_str(), status);
        std::exit(1);
    }
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// The file names of the libraries the command initialises.
std::vector<std::string> initialised_libraries(const std::vector<std::string>& arguments) {
    char name[] = "/tmp/startup-bench-XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd < 0) std::exit(1);
    ::unlink(name);
    run_once(arguments, true, fd);
    std::string report;
    char chunk[4096];
    ::lseek(fd, 0, SEEK_SET);
    for (ssize_t got; (got = ::read(fd, chunk, sizeof chunk)) > 0;) report.append(chunk, std::size_t(got));
    ::close(fd);
    std::vector<std::string> libraries;
    const std::string marker = "calling init: ";
    for (std::size_t at = report.find(marker); at != std::string::npos; at = report.find(marker, at)) {
        at += marker.size();
        const std::size_t end = report.find('\n', at);
        libraries.push_back(std::filesystem::path(report.substr(at, end - at)).filename().string());
    }
    return libraries;
}

double percentile(std::vector<double> times, double fraction) {
    std::sort(times.begin(), times.end());
    return times[std::size_t(fraction * double(times.size() - 1) + 0.5)];
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 300;
    if (runs < 1) {
        std::fprintf(stderr, "usage: startup_bench [RUNS [OTHER_VELUDRA...]]\n");
        return 2;
    }
    // The tour of tour_bench: every lesson entered, built, replayed and left.
    const std::string tour =
        "enter x x esc down enter x x esc down enter x x esc down enter x x x x x esc esc "
        "down enter x x - x x esc down enter x x - x x esc down enter";
    std::vector<Command> commands = {
        {"hello world", {HELLO_WORLD_BINARY}, {}},
        {"hello world + libpng, giflib", {HELLO_WORLD_IMAGE_LIBRARIES_BINARY}, {}},
        {"veludra --version", {VELUDRA_BINARY, "--version"}, {}},
        {"veludra --headless --keys \"\"", {VELUDRA_BINARY, "--headless", "--keys", ""}, {}},
        {"veludra --headless --keys TOUR", {VELUDRA_BINARY, "--headless", "--keys", tour}, {}},
    };
    std::vector<std::string> other_names;
    for (int i = 2; i < argc; ++i) other_names.push_back(std::string(argv[i]) + " --headless --keys \"\"");
    for (int i = 2; i < argc; ++i) {
        commands.push_back({other_names[std::size_t(i - 2)].c_str(), {argv[i], "--headless", "--keys", ""}, {}});
    }
    for (Command& command : commands) run_once(command.arguments);  // the page cache warm
    for (int i = 0; i < runs; ++i) {
        for (Command& command : commands) command.times_ms.push_back(run_once(command.arguments));
    }

    const double yardstick = percentile(commands[0].times_ms, 0.5);
    std::printf("%d runs of each, in turns\n\n", runs);
    std::printf("%-44s %9s %9s %9s %9s %10s\n", "command", "min", "median", "p90", "ratio", "libraries");
    for (const Command& command : commands) {
        const double median = percentile(command.times_ms, 0.5);
        std::printf("%-44s %7.2fms %7.2fms %7.2fms %8.2fx %10zu\n", command.name, percentile(command.times_ms, 0),
                    median, percentile(command.times_ms, 0.9), median / yardstick,
                    initialised_libraries(command.arguments).size());
    }
    std::printf("\nthe goal: the menu's run within 1.2x of the hello world, at most 10 libraries\n\n");
    for (const Command& command : {commands[0], commands[3]}) {
        std::printf("%s initialises:", command.name);
        for (const std::string& library : initialised_libraries(command.arguments)) std::printf(" %s", library.c_str());
        std::printf("\n");
    }
}
