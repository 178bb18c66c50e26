// The command line: what veludra was asked to do, parsed before anything runs.
// Every option of the program is read here, for both of its modes.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "files/indexed_image.h"
#include "hosts/common/window_options.h"

namespace veludra {

enum class RunMode { window, headless, help, version };

struct CommandLine {
    RunMode mode = RunMode::window;
    // The window run: scale, full screen, scaling and speed. keys_read is
    // left for the caller, which owns the list that --record writes.
    WindowOptions window;
    std::optional<std::filesystem::path> record;      // the window run only

    // The headless run. The keys come from --keys (already parsed here) or
    // from --keys-file, which load_key_file reads when the run starts.
    std::vector<std::string> keys;                   // key strings, oldest first
    std::optional<std::filesystem::path> keys_file;  // "-" for the standard input
    std::optional<std::filesystem::path> screenshot;
    std::optional<std::filesystem::path> trace;
    std::optional<std::filesystem::path> gif;
    ImageStyle image;         // --scale and --paper, for the screenshot and the GIF
    double speed = 1;         // the GIF's pace; the program's own ticks never change
    double gif_hold_s = 3;    // how long the GIF shows its last frame
    double gif_key_s = 0;     // how long the GIF shows the screen at each key read
};

// A command line that makes no sense; what() is the one-line reason.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

inline constexpr int max_scale = 16;  // the window's; exports stop at max_export_scale
inline constexpr double min_speed = 0.25;
inline constexpr double max_speed = 8;
inline constexpr double max_gif_hold_s = 600;
inline constexpr double max_gif_key_s = 60;

// The arguments after the program's name. --help (or -h) and --version
// stand alone. Throws UsageError.
CommandLine parse_command_line(std::span<const std::string_view> arguments);

// Reads the keys of --keys-file into command.keys (nothing without it).
// Throws UsageError for an unknown key (naming its line) or a key file that
// is also one of the run's outputs, HostError when it cannot be read.
void load_key_file(CommandLine& command);

// The text of --help, ending in a newline.
std::string usage_text();
// The text of --version, ending in a newline.
std::string version_text();

}  // namespace veludra
