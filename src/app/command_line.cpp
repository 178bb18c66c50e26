#include "app/command_line.h"

#include <charconv>
#include <cmath>
#include <utility>

#include "hosts/common/keyboard.h"
#include "files/key_script.h"
#include "files/quoting.h"

namespace veludra {
namespace {

namespace fs = std::filesystem;

class ArgumentReader {
public:
    explicit ArgumentReader(std::span<const std::string_view> arguments) : arguments_(arguments) {}

    bool done() const { return next_ == arguments_.size(); }
    std::string_view take() { return arguments_[next_++]; }

    // The value after an option. A following option is not taken for one,
    // so that `--screenshot --trace t` names the missing value.
    std::string_view take_value(std::string_view option, std::string_view what) {
        if (done() || arguments_[next_].starts_with("--")) {
            throw UsageError(std::string(option) + " needs " + std::string(what));
        }
        return take();
    }

private:
    std::span<const std::string_view> arguments_;
    std::size_t next_ = 0;
};

int parse_whole(std::string_view option, std::string_view text, int low, int high, std::string_view when = "") {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value < low || value > high) {
        throw UsageError(std::string(option) + " wants a whole number from " + std::to_string(low) + " to " +
                         std::to_string(high) + std::string(when) + ", not " + in_quotes(text));
    }
    return value;
}

// A decimal number such as 2, 0.5 or .25 (no sign, no exponent words).
double parse_decimal(std::string_view option, std::string_view text, double low, double high,
                     std::string_view range) {
    double value = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    if (error != std::errc{} || end != text.data() + text.size() || !(value >= low && value <= high)) {
        throw UsageError(std::string(option) + " wants a number from " + std::string(range) + ", not " +
                         in_quotes(text));
    }
    return value;
}

std::string lower_ascii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

fs::path parse_path(std::string_view option, std::string_view text) {
    if (text.empty()) throw UsageError(std::string(option) + " needs a file name");
    return fs::path(text);
}

// The name of an image must say what it holds: a screenshot written as
// "x.jpg" would be a PNG under a name that promises something else.
fs::path parse_image_path(std::string_view option, std::string_view text, std::string_view format,
                          std::string_view extension) {
    fs::path path = parse_path(option, text);
    if (lower_ascii(path.extension().string()) != extension) {
        throw UsageError(std::string(option) + " writes " + std::string(format) + ": the name must end in " +
                         std::string(extension) + ", not " + in_quotes(text));
    }
    return path;
}

template <typename T>
void set_once(std::optional<T>& slot, std::string_view option, T value) {
    if (slot) throw UsageError(std::string(option) + " is given twice");
    slot = std::move(value);
}

// Compared by name: both made absolute where the working folder still
// exists. The output files compare the files themselves again before the
// run; this catches the plain case without looking at the disk.
bool same_name(const fs::path& a, const fs::path& b) {
    std::error_code error;
    const fs::path absolute_a = fs::absolute(a, error);
    const fs::path absolute_b = fs::absolute(b, error);
    if (error) return a.lexically_normal() == b.lexically_normal();
    return absolute_a.lexically_normal() == absolute_b.lexically_normal();
}

struct Seen {
    bool headless = false;
    bool fullscreen = false;
    bool paper = false;
    std::optional<std::string_view> keys;
    std::optional<fs::path> keys_file;
    std::optional<std::string_view> scale;
    std::optional<Scaling> scaling;
    std::optional<double> speed;
    std::optional<fs::path> record;
    std::optional<fs::path> screenshot;
    std::optional<fs::path> trace;
    std::optional<fs::path> gif;
    std::optional<double> gif_hold_s;
    std::optional<double> gif_key_s;
};

void refuse_in_headless(bool given, std::string_view option) {
    if (given) throw UsageError(std::string(option) + " is for the window, not for --headless");
}

void refuse_in_window(bool given, std::string_view option) {
    if (given) throw UsageError(std::string(option) + " works only with --headless");
}

CommandLine window_command(const Seen& seen) {
    refuse_in_window(seen.keys.has_value(), "--keys");
    refuse_in_window(seen.keys_file.has_value(), "--keys-file");
    refuse_in_window(seen.screenshot.has_value(), "--screenshot");
    refuse_in_window(seen.trace.has_value(), "--trace");
    refuse_in_window(seen.gif.has_value(), "--gif");
    refuse_in_window(seen.gif_hold_s.has_value(), "--gif-hold");
    refuse_in_window(seen.gif_key_s.has_value(), "--gif-key-time");
    refuse_in_window(seen.paper, "--paper");
    CommandLine command;
    command.mode = RunMode::window;
    if (seen.scale) command.window.scale = parse_whole("--scale", *seen.scale, 1, max_scale);
    command.window.fullscreen = seen.fullscreen;
    command.window.scaling = seen.scaling;
    command.window.speed = static_cast<float>(seen.speed.value_or(1));
    command.record = seen.record;
    command.speed = seen.speed.value_or(1);
    return command;
}

CommandLine headless_command(const Seen& seen) {
    refuse_in_headless(seen.fullscreen, "--fullscreen");
    refuse_in_headless(seen.scaling.has_value(), "--scaling");
    refuse_in_headless(seen.record.has_value(), "--record");
    if (seen.keys && seen.keys_file) throw UsageError("--keys and --keys-file: give only one of them");
    if (!seen.keys && !seen.keys_file) {
        throw UsageError("--headless needs --keys \"KEYS\" (\"\" for none) or --keys-file FILE");
    }
    const bool picture = seen.screenshot || seen.gif;
    if (seen.scale && !picture) throw UsageError("--scale with --headless is for --screenshot and --gif");
    if (seen.paper && !picture) throw UsageError("--paper is for --screenshot and --gif");
    if (seen.gif_hold_s && !seen.gif) throw UsageError("--gif-hold is for --gif");
    if (seen.gif_key_s && !seen.gif) throw UsageError("--gif-key-time is for --gif");

    const std::pair<const char*, const std::optional<fs::path>*> outputs[] = {
        {"--screenshot", &seen.screenshot}, {"--trace", &seen.trace}, {"--gif", &seen.gif}};
    for (std::size_t i = 0; i < std::size(outputs); ++i) {
        for (std::size_t j = i + 1; j < std::size(outputs); ++j) {
            const auto& a = *outputs[i].second;
            const auto& b = *outputs[j].second;
            if (a && b && same_name(*a, *b)) {
                throw UsageError(std::string(outputs[i].first) + " and " + outputs[j].first +
                                 " name the same file");
            }
        }
    }

    CommandLine command;
    command.mode = RunMode::headless;
    if (seen.keys) {
        try {
            command.keys = parse_key_script(*seen.keys);
        } catch (const UnknownKeyToken& unknown) {
            throw UsageError("--keys: unknown key " + in_quotes(unknown.token) + " (see veludra --help)");
        }
    }
    command.keys_file = seen.keys_file;
    command.screenshot = seen.screenshot;
    command.trace = seen.trace;
    command.gif = seen.gif;
    if (seen.scale) {
        command.image.scale = parse_whole("--scale", *seen.scale, 1, max_export_scale, " with --headless");
    }
    command.image.ink = seen.paper ? Ink::paper : Ink::screen;
    command.speed = seen.speed.value_or(1);
    command.gif_hold_s = seen.gif_hold_s.value_or(3);
    command.gif_key_s = seen.gif_key_s.value_or(0);
    return command;
}

}  // namespace

CommandLine parse_command_line(std::span<const std::string_view> arguments) {
    Seen seen;

    ArgumentReader reader(arguments);
    while (!reader.done()) {
        const std::string_view argument = reader.take();
        if (argument == "--help" || argument == "-h" || argument == "--version") {
            if (arguments.size() != 1) throw UsageError(std::string(argument) + " takes no other arguments");
            CommandLine command;
            command.mode = argument == "--version" ? RunMode::version : RunMode::help;
            return command;
        }
        if (argument == "--headless") {
            if (seen.headless) throw UsageError("--headless is given twice");
            seen.headless = true;
        } else if (argument == "--fullscreen") {
            if (seen.fullscreen) throw UsageError("--fullscreen is given twice");
            seen.fullscreen = true;
        } else if (argument == "--paper") {
            if (seen.paper) throw UsageError("--paper is given twice");
            seen.paper = true;
        } else if (argument == "--keys") {
            set_once(seen.keys, argument, reader.take_value(argument, "a value (the key names, \"\" for none)"));
        } else if (argument == "--keys-file") {
            set_once(seen.keys_file, argument,
                     parse_path(argument, reader.take_value(argument, "a file name (- for the standard input)")));
        } else if (argument == "--screenshot") {
            set_once(seen.screenshot, argument,
                     parse_image_path(argument, reader.take_value(argument, "a file name"), "a PNG", ".png"));
        } else if (argument == "--gif") {
            set_once(seen.gif, argument, parse_image_path(argument, reader.take_value(argument, "a file name"), "a GIF",
                                                          ".gif"));
        } else if (argument == "--trace") {
            set_once(seen.trace, argument, parse_path(argument, reader.take_value(argument, "a file name")));
        } else if (argument == "--record") {
            set_once(seen.record, argument, parse_path(argument, reader.take_value(argument, "a file name")));
        } else if (argument == "--scale") {
            // The range depends on the mode, which may come later: checked
            // at the end.
            set_once(seen.scale, argument, reader.take_value(argument, "a number"));
        } else if (argument == "--scaling") {
            const std::string_view value = reader.take_value(argument, "whole or sharp");
            if (value != "whole" && value != "sharp") {
                throw UsageError("--scaling wants whole or sharp, not " + in_quotes(value));
            }
            set_once(seen.scaling, argument, value == "whole" ? Scaling::whole : Scaling::sharp);
        } else if (argument == "--speed") {
            set_once(seen.speed, argument,
                     parse_decimal(argument, reader.take_value(argument, "a number"), min_speed, max_speed,
                                   "0.25 to 8"));
        } else if (argument == "--gif-hold") {
            set_once(seen.gif_hold_s, argument,
                     parse_decimal(argument, reader.take_value(argument, "a number of seconds"), 0,
                                   max_gif_hold_s, "0 to 600 (seconds)"));
        } else if (argument == "--gif-key-time") {
            set_once(seen.gif_key_s, argument,
                     parse_decimal(argument, reader.take_value(argument, "a number of seconds"), 0, max_gif_key_s,
                                   "0 to 60 (seconds)"));
        } else if (argument.starts_with("-") && argument != "-") {
            throw UsageError("unknown option " + in_quotes(argument) + " (see veludra --help)");
        } else {
            throw UsageError("unexpected argument " + in_quotes(argument));
        }
    }
    return seen.headless ? headless_command(seen) : window_command(seen);
}

void load_key_file(CommandLine& command) {
    if (!command.keys_file) return;
    const fs::path& name = *command.keys_file;
    if (name != "-") {
        // Reading the keys and then writing an output over them would lose
        // the file the teacher recorded.
        const std::pair<const char*, const std::optional<fs::path>*> outputs[] = {
            {"--screenshot", &command.screenshot}, {"--trace", &command.trace}, {"--gif", &command.gif}};
        for (const auto& [option, output] : outputs) {
            std::error_code error;
            if (*output && fs::equivalent(name, **output, error) && !error) {
                throw UsageError(std::string("--keys-file and ") + option + " name the same file");
            }
        }
    }
    try {
        command.keys = read_key_file(name);
    } catch (const UnknownKeyToken& unknown) {
        const std::string where = name == "-" ? std::string("the standard input") : in_quotes(name.string());
        throw UsageError("--keys-file " + where + ", line " + std::to_string(unknown.line) + ": unknown key " +
                         in_quotes(unknown.token) + " (see veludra --help)");
    }
}

std::string usage_text() {
    // An option added here goes in the manual page too, data/veludra.6 (tests/install compares them).
    std::string reserved;
    for (std::string_view rest = reserved_keys_text; !rest.empty();) {
        const std::size_t end = rest.find('\n');
        reserved += "  " + std::string(rest.substr(0, end)) + '\n';
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    }
    return "usage: veludra [--scale N] [--fullscreen] [--scaling whole|sharp] [--speed F]\n"
           "               [--record FILE]\n"
           "       veludra --headless (--keys \"KEYS\" | --keys-file FILE)\n"
           "               [--screenshot FILE.png] [--gif FILE.gif] [--gif-hold SECONDS]\n"
           "               [--gif-key-time SECONDS] [--scale N] [--paper] [--speed F]\n"
           "               [--trace FILE]\n"
           "       veludra --help | --version\n"
           "\n"
           "Without --headless, veludra opens its window: six lessons on triangles,\n"
           "driven by the keyboard.\n"
           "\n"
           "The window:\n"
           "  --scale N              draw each screen pixel as N x N pixels (1 to " +
           std::to_string(max_scale) +
           ";\n"
           "                         the default is the largest that fits the display)\n"
           "  --fullscreen           start in full screen\n"
           "  --scaling whole|sharp  whole factors only, or the largest whole factor and\n"
           "                         then a smooth step to fill the screen (the default\n"
           "                         in full screen; whole in a window)\n"
           "  --speed F              the lessons' pace, 0.25 to 8 (2 halves every pause)\n"
           "  --record FILE          write every key the lessons read to a key file, for\n"
           "                         --headless --keys-file FILE\n"
           "\n"
           "The headless run (no window, a virtual clock; it stops when the program ends\n"
           "or waits for a key after the last one):\n"
           "  --headless             run without a window\n"
           "  --keys \"KEYS\"          key names separated by blanks, in any case: up down\n"
           "                         left right enter esc space tab backspace minus home\n"
           "                         end pgup pgdn ins del f1 ... f12, or one character as\n"
           "                         typed (\"\" for none); menu leaves the lesson at once,\n"
           "                         as Shift+Esc does in the window\n"
           "  --keys-file FILE       the same names from a file (- for the standard input),\n"
           "                         on any number of lines; # starts a comment\n"
           "  --screenshot FILE.png  write the final screen as an indexed PNG\n"
           "  --gif FILE.gif         write the run as an animated GIF that loops\n"
           "  --gif-hold SECONDS     show the GIF's last frame this long (default 3)\n"
           "  --gif-key-time SECONDS  show the screen this long at each key the program\n"
           "                         reads, as a pupil would look before pressing it\n"
           "                         (default 0: keys take no time)\n"
           "  --scale N              the screenshot's and the GIF's pixel size, 1 to " +
           std::to_string(max_export_scale) +
           "\n"
           "  --paper                colours for paper: white page, black lines\n"
           "  --speed F              the GIF's pace, 0.25 to 8\n"
           "  --trace FILE           write every screen operation, one line each\n"
           "\n"
           "  -h, --help             show this text\n"
           "  --version              show the version\n"
           "\n"
           "Keys:\n"
           "  menu: cursor up and down move the highlight, Enter starts the lesson (the\n"
           "  last item ends the program), Esc ends the program.\n"
           "  construction lessons: any key but Esc goes on (builds, builds again, next\n"
           "  phase); Esc goes back to the menu (the three-angles lesson goes back to its\n"
           "  start first).\n"
           "  centre lessons: any key moves the apex a step along the parabola, - turns\n"
           "  it round first; Esc goes back to the menu.\n"
           "The window keeps these for itself (they never reach the lessons):\n" +
           reserved +
           "\n"
           "Exit status: 0 when the program ends or its keys run out, 1 when it cannot\n"
           "run or write its files, 2 for a wrong command line.\n";
}

std::string version_text() { return "veludra " VELUDRA_VERSION "\n"; }

}  // namespace veludra
