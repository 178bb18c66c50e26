// The trace's memory: runs veludra --headless on 5,000 "enter" keys (each
// one builds the three-sides construction again, about 80 KB of trace) once
// with --trace and once without, as separate processes, and prints each
// run's peak resident memory, its time and the time per key. The trace is
// streamed to its file, so the two peaks should differ by little more than
// the file's buffer, whatever the trace's length.
//
//   trace_memory [keys] [folder]     (default 5000 keys, a fresh folder in /tmp)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Measured {
    int status = -1;
    long peak_kib = 0;
    double seconds = 0;
};

Measured run(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    std::string binary = VELUDRA_BINARY;
    argv.push_back(binary.data());
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    Measured measured;
    int status = 0;
    rusage usage{};
    if (child > 0 && ::wait4(child, &status, 0, &usage) == child) {
        measured.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        measured.peak_kib = usage.ru_maxrss;
    }
    measured.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return measured;
}

}  // namespace

int main(int argc, char** argv) {
    const long keys = argc > 1 ? std::atol(argv[1]) : 5000;
    std::string folder_name = argc > 2 ? argv[2] : (fs::temp_directory_path() / "veludra-trace-XXXXXX").string();
    if (argc <= 2 && ::mkdtemp(folder_name.data()) == nullptr) return 1;
    const fs::path folder = folder_name;
    std::string script;
    for (long i = 0; i < keys; ++i) script += i == 0 ? "enter" : " enter";
    const fs::path trace = folder / "run.trace";

    const Measured without = run({"--headless", "--keys", script});
    const Measured with = run({"--headless", "--keys", script, "--trace", trace.string()});
    std::error_code error;
    const auto trace_bytes = fs::file_size(trace, error);

    std::printf("%ld keys \"enter\"\n", keys);
    std::printf("  without --trace: status %d, peak resident %7.1f MB, %6.2f s, %6.1f us a key\n", without.status,
                without.peak_kib / 1024.0, without.seconds, without.seconds * 1e6 / double(keys));
    std::printf("  with --trace:    status %d, peak resident %7.1f MB, %6.2f s, %6.1f us a key, trace %.1f MB\n",
                with.status, with.peak_kib / 1024.0, with.seconds, with.seconds * 1e6 / double(keys),
                error ? 0.0 : double(trace_bytes) / 1e6);
    std::printf("  the trace costs %.1f MB of resident memory\n", (with.peak_kib - without.peak_kib) / 1024.0);
    fs::remove(trace, error);
    if (argc <= 2) fs::remove(folder, error);
    return without.status == 0 && with.status == 0 ? 0 : 1;
}
