// The command line: what veludra was asked to do, parsed before anything runs.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/sdl/window_host.h"

namespace veludra {

enum class RunMode { window, headless, help, version };

struct CommandLine {
    RunMode mode = RunMode::window;
    WindowOptions window;                            // the window run only
    std::vector<std::string> keys;                   // key strings, oldest first
    std::optional<std::filesystem::path> screenshot;  // the headless run only
    std::optional<std::filesystem::path> trace;       // the headless run only
};

// A command line that makes no sense; what() is the one-line reason.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

inline constexpr int max_scale = 16;

// The arguments after the program's name. --help and --version take effect
// where they stand, ignoring what follows. Throws UsageError.
CommandLine parse_command_line(std::span<const std::string_view> arguments);

// The text of --help, ending in a newline.
std::string usage_text();
// The text of --version, ending in a newline.
std::string version_text();

}  // namespace veludra
